#pragma once
// The program keeps nothing between starts. Qt's file dialog, though, restores its folder history
// and layout from the user's "QtProject" settings when it is built and stores them there when it
// is destroyed. After KeepNoSettingsFiles, the process's user settings in Qt's own formats have no
// file to read and none they can create; nothing else in the program uses them.
void KeepNoSettingsFiles();
