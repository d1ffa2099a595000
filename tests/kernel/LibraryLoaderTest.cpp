/*
 * Checks a loader that holds one shared library at a time, using the C math library and zlib. Each
 * Load drops the library held before, so a failed Load leaves the loader empty. Whether a library
 * has really left the process is asked of the dynamic linker through IsResident, before and after
 * the loader lets go.
 */
#include "kernel/QNLibraryLoader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

namespace {

using CosFunction = double (*)(double);

// RTLD_NOLOAD answers a handle for a library already in the process and loads nothing. That handle
// counts as a reference, so without dlclose the question itself would keep the library resident.
bool IsResident(const char* soname)
{
    void* h = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (h)
        ::dlclose(h);
    return h != nullptr;
}

TEST(LibraryLoader, LoadsBySonameAndFindsEntryPoints)
{
    CQNLibraryLoader loader;
    ASSERT_TRUE(loader.Load("libm.so.6"));
    EXPECT_TRUE(loader.IsLoaded());
    auto cosine = reinterpret_cast<CosFunction>(loader.GetProc("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(loader.GetProc("no_such_entry_point"), nullptr);
    EXPECT_EQ(loader.GetProc(nullptr), nullptr);
}

TEST(LibraryLoader, RefusedAndMissingNamesLeaveItEmpty)
{
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {
        {nullptr, "a null name only unloads"},
        {"", "empty"},
        {"libnot-a-library-anywhere.so.9", "not installed"},
        {"./libm.so.6", "relative path"},
        {"lib/libm.so.6", "relative path without a dot"},
        {"/nonexistent/libm.so.6", "absolute but missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CQNLibraryLoader loader;
        // Something has to be loaded first, or the empty loader after the refusal would prove
        // nothing.
        ASSERT_TRUE(loader.Load("libm.so.6"));
        EXPECT_FALSE(loader.Load(c.name));
        EXPECT_FALSE(loader.IsLoaded()) << "the previous library is dropped";
        EXPECT_EQ(loader.GetProc("cos"), nullptr);
    }
}

TEST(LibraryLoader, EmptyLoaderFindsNothing)
{
    const CQNLibraryLoader loader;
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(loader.GetProc("cos"), nullptr);
}

TEST(LibraryLoader, SecondLoadReleasesTheFirst)
{
    // A library the test process does not otherwise hold.
    const char* probe = "libz.so.1";
    // If another part of the process holds the library, it stays resident after the loader lets
    // go, and the checks below would fail for that reason.
    if (IsResident(probe))
        GTEST_SKIP() << probe << " is already part of the process";
    CQNLibraryLoader loader;
    if (!loader.Load(probe))
        GTEST_SKIP() << probe << " is not installed";
    EXPECT_TRUE(IsResident(probe));
    ASSERT_TRUE(loader.Load("libm.so.6"));
    EXPECT_FALSE(IsResident(probe));
    ASSERT_TRUE(loader.Load(probe));
    loader.Load(nullptr);
    EXPECT_FALSE(IsResident(probe)) << "unloading frees it";
}

TEST(LibraryLoader, DestructorFreesTheLibrary)
{
    const char* probe = "libz.so.1";
    if (IsResident(probe))
        GTEST_SKIP() << probe << " is already part of the process";
    {
        CQNLibraryLoader loader;
        if (!loader.Load(probe))
            GTEST_SKIP() << probe << " is not installed";
        EXPECT_TRUE(IsResident(probe));
    }
    EXPECT_FALSE(IsResident(probe));
}

} // namespace
