/*
 * Checks that a disabled group box makes its edits report disabled and refuse typing, and that its
 * caption survives the change.
 */
#include "support/show_active.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/group_box.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(GroupBox, DisablingItBlocksTheControlsInsideAndKeepsTheirOwnEnabled) {
    TForm form;
    auto* box = new TGroupBox(&form);
    box->SetCaption(QStringLiteral("Cache"));
    box->resize(200, 120);
    auto* enabled = new TEdit(box);
    enabled->move(10, 20);
    auto* disabled = new TEdit(box);
    disabled->move(10, 60);
    disabled->SetEnabled(false);
    ASSERT_TRUE(ShowActive(form));

    box->SetEnabled(false);
    EXPECT_FALSE(enabled->Enabled());
    EXPECT_FALSE(disabled->Enabled());
    QTest::keyClicks(enabled, QStringLiteral("typed"));
    EXPECT_TRUE(enabled->Text().isEmpty());

    box->SetEnabled(true);
    EXPECT_TRUE(enabled->Enabled());
    // This edit was disabled by its own setting, so enabling the box must not enable it along with
    // the other one.
    EXPECT_FALSE(disabled->Enabled());
    EXPECT_EQ(box->Caption(), QStringLiteral("Cache"));
}

} // namespace
