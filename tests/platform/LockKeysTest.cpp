// The lock keys' state where the platform cannot tell it: every key unknown and off, so the
// status bar leaves its indicators blank.
#include "platform/WQNLockKeys.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(LockKeys, UnknownWithoutAnX11Display)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs on the offscreen platform";
    CWQNLockKeys keys;
    int changes = 0;
    keys.SetChangeHandler([&changes] { ++changes; });
    keys.Refresh();
    for (EQNLockKey key : {EQNLockKey::Caps, EQNLockKey::Num, EQNLockKey::Scroll}) {
        EXPECT_FALSE(keys.IsKnown(key));
        EXPECT_FALSE(keys.IsOn(key));
    }
    EXPECT_EQ(changes, 0);
}
