// The folder browser, driven from inside its own modal loop.
#include "scratch_dir.h"
#include "support/folder_browser_driver.h"

#include "platform/shell_api.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

// Opens the browser with SHBrowseForFolderA while a FolderBrowserDriver, built just before, waits
// to receive the open QFileDialog in its callback and end it by accepting or rejecting. Since the
// call blocks until the dialog closes, the driver has to exist first, and what the callback sees
// travels out through variables captured by reference. The returned list is owned by UniqueIdList,
// and PathOf turns it into text that can be compared with the scratch folders. ScopedEnv and
// SettingsFolders redirect state of the whole process, so they must be set up before the browser
// opens and outlive the call.
struct IdListFree {
    void operator()(ITEMIDLIST* idList) const { CoTaskMemFree(idList); }
};
using UniqueIdList = std::unique_ptr<ITEMIDLIST, IdListFree>;

// The buffer starts full of 'j' with no terminator, so an empty result means that the call itself
// wrote an empty string, not that the buffer was blank to begin with. idList may be null, and the
// BOOL is handed on only when the caller passes fits.
std::string PathOf(ITEMIDLIST* idList, BOOL* fits = nullptr) {
    char path[MAX_PATH];
    std::memset(path, 'j', sizeof path);
    const BOOL result = SHGetPathFromIDListA(idList, path);
    if (fits != nullptr) *fits = result;
    return path;
}

using BrowserDriver = FolderBrowserDriver;
void Accept(QDialog& dialog) {
    FolderBrowserDriver::Accept(dialog);
}

// Qt holds paths as UTF-16; encodeName turns them into the bytes the file system uses, which is
// the form ScratchDir's strings have.
std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

TEST(PlatformFolderBrowser, AcceptedDirectoryIsReturnedWithItsName) {
    ScratchDir dir;
    const std::string picked = dir.file("picked");
    ASSERT_EQ(mkdir(picked.c_str(), 0700), 0);
    QWidget owner;
    owner.show();

    // Copied while the dialog is open, because the reference is only good inside the callback. The
    // defaults differ from the values checked below (AnyFile against Directory, false against
    // true), so a callback that stored nothing would fail the test.
    struct {
        QString title, objectName;
        QWidget* parent = nullptr;
        bool modal = false;
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        QFileDialog::Options options;
    } seen;
    BrowserDriver driver([&](QFileDialog& dialog) {
        seen = {dialog.windowTitle(), dialog.objectName(), dialog.parentWidget(),
                dialog.isModal(),     dialog.fileMode(),   dialog.options()};
        // Nothing is selected here: moving into the folder and accepting is expected to choose the
        // folder the dialog stands in.
        dialog.setDirectory(QString::fromStdString(picked));
        Accept(dialog);
    });

    // Filled beforehand, so that the name checked below must have been written by the browser.
    char displayName[MAX_PATH] = "junk";
    BROWSEINFOA browseInfo;
    browseInfo.hwndOwner = &owner;
    browseInfo.lpszTitle = "Folder for the test file";
    browseInfo.pszDisplayName = displayName;
    browseInfo.ulFlags = BIF_RETURNONLYFSDIRS;
    const UniqueIdList idList(SHBrowseForFolderA(&browseInfo));

    ASSERT_TRUE(driver.ran());
    ASSERT_NE(idList, nullptr);
    BOOL fits = FALSE;
    EXPECT_EQ(PathOf(idList.get(), &fits), picked);
    EXPECT_TRUE(fits);
    // Only the last part of the path belongs in the display name, while the list carries the whole
    // path.
    EXPECT_STREQ(displayName, "picked");

    EXPECT_EQ(seen.title.toStdString(), "Folder for the test file");
    EXPECT_EQ(seen.objectName.toStdString(), "folderBrowser");
    EXPECT_EQ(seen.parent, &owner);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.fileMode, QFileDialog::Directory);
    EXPECT_TRUE(seen.options.testFlag(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(seen.options.testFlag(QFileDialog::DontUseNativeDialog));
}

TEST(PlatformFolderBrowser, FolderSelectedByNameIsReturned) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("first").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("second").c_str(), 0700), 0);
    // The dialog stays in the parent, so the answer must come from the selected entry. Both the
    // parent's own path and the sibling "first" would be wrong answers.
    BrowserDriver driver([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(dir.path()));
        dialog.selectFile(QStringLiteral("second"));
        Accept(dialog);
    });
    BROWSEINFOA browseInfo;
    const UniqueIdList idList(SHBrowseForFolderA(&browseInfo));
    ASSERT_TRUE(driver.ran());
    ASSERT_NE(idList, nullptr);
    EXPECT_EQ(PathOf(idList.get()), dir.file("second"));
}

TEST(PlatformFolderBrowser, CancelReturnsNothing) {
    BrowserDriver driver([](QFileDialog& dialog) { dialog.reject(); });
    BROWSEINFOA browseInfo;
    browseInfo.lpszTitle = "Folder for the test file";
    const UniqueIdList idList(SHBrowseForFolderA(&browseInfo));
    // Shows that the null list comes from the rejected dialog and not from a browser that never
    // opened.
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(idList, nullptr);
}

TEST(PlatformFolderBrowser, StartsInTheRootFolderItIsGiven) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("root").c_str(), 0700), 0);
    // Picked by name from its parent, so the dialog's memory of where it was is not the root.
    BrowserDriver pickRoot([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(dir.path()));
        dialog.selectFile(QStringLiteral("root"));
        Accept(dialog);
    });
    BROWSEINFOA first;
    const UniqueIdList root(SHBrowseForFolderA(&first));
    ASSERT_NE(root, nullptr);

    std::string startedIn;
    // Changes nothing before accepting, so both startedIn and the returned path can only come from
    // the folder the browser opened in.
    BrowserDriver acceptAtStart([&](QFileDialog& dialog) {
        startedIn = Local(dialog.directory().absolutePath());
        Accept(dialog);
    });
    BROWSEINFOA second;
    // The browser borrows this pointer: root still owns the list and frees it when the test ends,
    // so it must stay alive throughout the second call.
    second.pidlRoot = root.get();
    const UniqueIdList picked(SHBrowseForFolderA(&second));
    ASSERT_TRUE(acceptAtStart.ran());
    EXPECT_EQ(startedIn, dir.file("root"));
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(PathOf(picked.get()), dir.file("root"));
}

// Sets an environment variable for the length of a test, then puts back what was there.
class ScopedEnv {
public:
    // The old value is read in the initialiser list, before the body overwrites it.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name_, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps after someone else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // The pointer is kept, not a copy of the text, so the name must outlive the object; the tests
    // here pass string literals.
    const char* name_;
    // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
    // this flag decides between putting a value back and unsetting the name.
    bool had_;
    QByteArray old_;
};

// With no root the browser opens at the desktop: the XDG desktop folder when it exists, else home.
TEST(PlatformFolderBrowser, WithoutARootStartsAtTheDesktopOrElseAtHome) {
    struct Case {
        const char* desktopEntry; // XDG_DESKTOP_DIR in user-dirs.dirs, nullptr for no file
        bool makeIt;              // whether that folder exists
        const char* expected;     // relative to home
    };
    // The first two check that a non-ASCII letter and a space in the entry survive. The third
    // names a folder that is never made and the fourth writes no file; both expect home itself,
    // written as an empty relative path.
    const Case cases[] = {
        {"$HOME/Arbeitsfläche", true, "Arbeitsfläche"},
        {"$HOME/Desk top", true, "Desk top"},
        {"$HOME/Missing", false, ""},
        {nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktopEntry ? c.desktopEntry : "no user-dirs.dirs");
        ScratchDir home;
        const QString homePath = QString::fromStdString(home.path());
        ASSERT_TRUE(QDir(homePath).mkpath(QStringLiteral(".config")));
        if (c.desktopEntry != nullptr) {
            QFile dirs(homePath + QStringLiteral("/.config/user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(QByteArray("XDG_DESKTOP_DIR=\"") + c.desktopEntry + "\"\n");
            dirs.close();
            if (c.makeIt) {
                // Drops the six characters of "$HOME/", so "$HOME/Desk top" makes the folder "Desk
                // top" inside the scratch home.
                ASSERT_TRUE(QDir(homePath).mkpath(
                    QString::fromUtf8(c.desktopEntry).mid(int(std::strlen("$HOME/")))));
            }
        }
        // Both variables must be set before the browser looks for the desktop. They are declared
        // after home, so at the end of each round the old values are back before the scratch
        // folder's object is destroyed.
        const ScopedEnv homeEnv("HOME", QFile::encodeName(homePath));
        const ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(homePath + "/.config"));
        // The working directory is where a browser without a start folder would open.
        const QString elsewhere = QDir::currentPath();
        // If the two were the same, a browser that ignored the desktop rule could still pass the
        // cases that expect home.
        ASSERT_NE(elsewhere, homePath);

        QString startedIn;
        BrowserDriver cancelAtStart([&](QFileDialog& dialog) {
            startedIn = dialog.directory().absolutePath();
            dialog.reject();
        });
        BROWSEINFOA browseInfo;
        browseInfo.lpszTitle = "Folder for the test file";
        const UniqueIdList idList(SHBrowseForFolderA(&browseInfo));
        ASSERT_TRUE(cancelAtStart.ran());
        // cleanPath drops the trailing slash that an empty c.expected leaves: "/tmp/h/" becomes
        // "/tmp/h", the form absolutePath gives.
        const QString expected =
            QDir::cleanPath(homePath + QLatin1Char('/') + QString::fromUtf8(c.expected));
        EXPECT_EQ(startedIn.toStdString(), expected.toStdString());
    }
}

// Points Qt's user and system settings at folders of the test's own while it lives.
class SettingsFolders {
public:
    // setPath only affects QSettings objects made afterwards, so this object has to come before
    // any dialog whose writes are to be caught. User and system scope get separate folders, which
    // lets the test tell where a write went.
    SettingsFolders() {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, Folder(user_));
            QSettings::setPath(format, QSettings::SystemScope, Folder(system_));
        }
    }
    // QSettings has no call that returns the path in use, so nothing could be saved at the start;
    // the user scope is pointed at the generic configuration folder instead.
    ~SettingsFolders() {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, config);
    }
    SettingsFolders(const SettingsFolders&) = delete;
    SettingsFolders& operator=(const SettingsFolders&) = delete;

    const ScratchDir& user() const { return user_; }
    const ScratchDir& system() const { return system_; }

private:
    static QString Folder(const ScratchDir& dir) { return QString::fromStdString(dir.path()); }
    ScratchDir user_;
    ScratchDir system_;
};

// A file that cannot be opened reads as empty, just like an empty one, so callers must first make
// sure that the text they compare against is not empty.
std::string Contents(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Qt's file dialog stores its folder history and layout in the user's settings as it is
// destroyed; the browser leaves the user's settings, and every other folder, as they were.
TEST(PlatformFolderBrowser, KeepsNothingInTheUsersSettings) {
    SettingsFolders settings;
    ScratchDir browsed;
    ASSERT_EQ(mkdir(browsed.file("picked").c_str(), 0700), 0);
    // Temporary files that the browser left behind would land here, where the loop checks for them
    // after each round.
    ScratchDir temporary;
    const ScopedEnv tmpdir("TMPDIR", QByteArray::fromStdString(temporary.path()));

    // The settings that another program left are neither rewritten nor joined by others.
    const std::string kept = settings.user().file("QtProject.conf");
    {
        // QSettings writes its values out when it is destroyed, so the block has to end before the
        // file is read.
        QSettings other(QString::fromStdString(kept), QSettings::IniFormat);
        other.setValue("FileDialog/history", QStringList{QStringLiteral("file:///srv")});
    }
    const std::string keptBefore = Contents(kept);
    ASSERT_FALSE(keptBefore.empty());

    // Where this test would see the dialog's writes: a bare dialog leaves them there.
    {
        QFileDialog bare;
        bare.setDirectory(QString::fromStdString(browsed.path()));
    }
    ASSERT_NE(Contents(kept), keptBefore) << "a bare file dialog wrote nothing to watch for";
    {
        // Puts the saved bytes back in place of the bare dialog's entries; the file closes at the
        // end of the block, so the loop starts from the settings as the other program left them.
        QFile file(QString::fromStdString(kept));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(keptBefore));
    }

    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        BrowserDriver driver([&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(browsed.path()));
            dialog.selectFile(QStringLiteral("picked"));
            if (accept)
                Accept(dialog);
            else
                dialog.reject();
        });
        BROWSEINFOA browseInfo;
        const UniqueIdList idList(SHBrowseForFolderA(&browseInfo));
        ASSERT_TRUE(driver.ran());
        EXPECT_EQ(idList != nullptr, accept);

        EXPECT_EQ(Contents(kept), keptBefore);
        // The whole set of names is compared, so a lock file or a second settings file beside the
        // first would fail as well.
        EXPECT_EQ(settings.user().entries(), std::set<std::string>{"QtProject.conf"});
        EXPECT_TRUE(settings.system().entries().empty());
        EXPECT_EQ(temporary.entries(), std::set<std::string>{});
        EXPECT_EQ(browsed.entries(), std::set<std::string>{"picked"});
    }
}

// The parameter is the path's length without its terminator, so MAX_PATH - 1 is the longest that
// fits a buffer of MAX_PATH characters.
class PathLengths : public testing::TestWithParam<std::size_t> {};

TEST_P(PathLengths, PathIsGivenOnlyWhenItFitsMaxPath) {
    const std::size_t lengthChars = GetParam();
    ScratchDir dir;
    const std::string deep = dir.NestedDirectory(lengthChars);
    BrowserDriver driver([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(deep));
        Accept(dialog);
    });
    BROWSEINFOA browseInfo;
    const UniqueIdList idList(SHBrowseForFolderA(&browseInfo));
    // Choosing the folder succeeds at each length. Only the conversion to a MAX_PATH buffer may
    // fail, and it must then give an empty string and not a shortened path, which could name
    // another folder.
    ASSERT_NE(idList, nullptr);

    BOOL fits = TRUE;
    const std::string path = PathOf(idList.get(), &fits);
    if (lengthChars < MAX_PATH) {
        EXPECT_TRUE(fits);
        EXPECT_EQ(path, deep);
    } else {
        EXPECT_FALSE(fits);
        EXPECT_EQ(path, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Platform, PathLengths,
                         testing::Values(std::size_t{MAX_PATH - 1}, std::size_t{MAX_PATH},
                                         std::size_t{400}),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             // Test names may hold only letters, digits and underscores; a length
                             // of 400 becomes "Chars400".
                             return "Chars" + std::to_string(info.param);
                         });

TEST(PlatformFolderBrowser, NoListGivesNoPath) {
    // Starts as TRUE, so that the FALSE checked below comes from the call.
    BOOL fits = TRUE;
    EXPECT_EQ(PathOf(nullptr, &fits), "");
    EXPECT_FALSE(fits);
    CoTaskMemFree(nullptr); // harmless, as callers free unconditionally
}

} // namespace
