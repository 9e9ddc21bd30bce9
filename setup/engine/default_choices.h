#pragma once
// The choices of the pages before the user changes them; a quiet run makes
// them as they stand.

// "创建桌面图标": ticked.
bool DesktopShortcutsByDefault();
// "添加到快速启动栏": ticked, except on Windows 10, which has no Quick Launch
// bar (there the box is not shown either).
bool QuickLaunchByDefault();
// "卸载模拟器" and "同时删除游戏数据": ticked on the machines where the user
// came for the emulator that the product installs.
bool EmulatorRemovalByDefault();
