#pragma once
// The real main window, shown offscreen, testing in a directory of its own under /var/tmp with a
// fixed figure for the available memory. Every test ends with no test file left behind.

#include "app/run_state.h"
#include "app/ufmMain.h"
#include "platform/system_api.h"
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/application.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class MainWindowTest : public testing::Test {
protected:
    static constexpr DWORDLONG kFreeMB = 2000;

    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        qputenv("TMPDIR", TestDirectory().toLocal8Bit());
        SetAvailablePhysicalMemoryForTesting(kFreeMB * 1048576u);
        Application->SetTitle("Varnel");
        window_ = std::make_unique<TfmMain>(nullptr);
        ASSERT_TRUE(ShowActive(*window_));
    }

    void TearDown() override {
        window_.reset();
        Running = false;
        SetAvailablePhysicalMemoryForTesting(std::nullopt);
        EXPECT_TRUE(TestFiles().isEmpty()) << TestFiles().join(", ").toStdString();
    }

    TfmMain& W() { return *window_; }
    QString TestDirectory() const { return scratch_.path() + "/"; }
    QStringList TestFiles() const { return QDir(scratch_.path()).entryList({"VRN*"}, QDir::Files); }

    void SetSizes(int testSizeMB, int blockSizeKB) {
        W().cTestMbs->SetText(QString::number(testSizeMB));
        W().cChunkSize->SetText(QString::number(blockSizeKB));
    }
    // A click on Run returns when the run has ended: the run lives inside the click.
    void ClickRun() { QTest::mouseClick(W().cOk, Qt::LeftButton); }

    // Calls action once, at the first pass of the message pump during a run where due() holds.
    void WhenDuringRun(std::function<bool()> due, std::function<void()> action) {
        auto* timer = new QTimer(window_.get());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, due, action] {
            if (!Running || !due()) return;
            timer->stop();
            action();
        });
        timer->start(0);
    }
    // True while the gauge stands over the field and has reached the progress.
    std::function<bool()> GaugeOver(TEdit* field, int progress = 0) {
        return [this, field, progress] {
            return W().cGauge->isVisible() && W().cGauge->y() == field->y() &&
                   W().cGauge->Progress() >= progress;
        };
    }

    // The controls a run locks, in the order it locks them.
    std::vector<QWidget*> SettingsControls() {
        return {W().cTestMbs, W().cSpinFileSize, W().cChunkSize, W().cSpinBlockSize,
                W().cPath,    W().cCacheGroup,   W().cInfo};
    }

    void ExpectIdle() {
        EXPECT_FALSE(Running);
        EXPECT_EQ(W().cOk->Caption(), "Run");
        EXPECT_TRUE(W().cOk->isEnabled());
        for (QWidget* setting : SettingsControls())
            EXPECT_TRUE(setting->isEnabled()) << setting->objectName().toStdString();
        EXPECT_FALSE(W().cGauge->isVisible());
        for (TEdit* field : {W().cWrites, W().cReads, W().cRandom})
            EXPECT_TRUE(field->isVisible());
    }

    QTemporaryDir scratch_{"/var/tmp/varnel-app-XXXXXX"};
    ModalBoxWatcher boxes_;
    std::unique_ptr<TfmMain> window_;
};
