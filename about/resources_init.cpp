/*
 * Registers the varnel resource set from outside any namespace, as Q_INIT_RESOURCE requires.
 */
#include "about/resources_init.h"

#include <QtGlobal>

void InitVarnelResources() {
    Q_INIT_RESOURCE(varnel);
}
