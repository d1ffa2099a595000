// Arbitrary bytes as the user's preferences file (hand-editable INI text), read back through
// the settings store and the preferences archive: every section walked, every value read
// as each type the program asks for. Whatever the text: no crash, no unbounded allocation,
// a double that reads is finite, an integer is a DWORD, and the walk ends.
#include "framework/QNPreferencesArch.h"
#include "fuzz/FuzzInputFile.h"
#include "platform/QNQtSettingsStore.h"

#include <QSettings>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr std::size_t kMaxDepth = 8; // hand-written groups nest through "/" in names

void Walk(CQNQtSettingsStore& store, QNSettingsPath& path)
{
    std::vector<std::u16string> names;
    if (store.ValueNames(path, names))
        for (const std::u16string& name : names)
            store.ReadValue(path, name);
    std::vector<std::u16string> keys;
    if (path.size() >= kMaxDepth || !store.KeyNames(path, keys))
        return;
    for (const std::u16string& key : keys) {
        path.push_back(key);
        Walk(store, path);
        path.pop_back();
    }
}

// The typed reads of the archive over one section and its values, as the program's readers
// do them.
void ReadSection(std::u16string_view section)
{
    CQNPreferencesArch arch(true);
    if (!arch.OpenSection(section))
        return;
    QNPreferencePair pair;
    std::size_t values = 0;
    while (arch.NextValue(pair)) {
        Check(++values <= 100000);
        double number = 0.0;
        if (arch.ReadDouble(pair.first, number))
            Check(std::isfinite(number));
        std::int32_t integer = 0;
        arch.ReadInt(pair.first, integer);
        std::u16string text;
        arch.ReadString(pair.first, text);
        std::uint8_t bytes[64];
        Check(arch.ReadBinary(pair.first, bytes, sizeof bytes) <= sizeof bytes);
    }
    arch.CloseSection();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder per process; each input gets its own product name, so that no cached copy
    // of an earlier file is read instead of this one.
    static const std::string folder = fuzz::ScratchPath("preferences", "");
    static unsigned serial = 0;
    static const bool installed = [] {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder));
        InstallQtSettingsStore();
        return true;
    }();
    (void)installed;
    const std::u16string product = u"Vantrel Project 3 " + std::u16string(1, char16_t(u'a' + serial++ % 26));
    const std::filesystem::path ini = std::filesystem::path(folder) / "Tessmark" /
                                      (std::string(product.begin(), product.end()) + ".ini");
    std::filesystem::create_directories(ini.parent_path());
    if (!fuzz::WriteInputFile(ini.string(), data, size))
        return 0;

    SetAppPropertyKey(1, product);
    {
        CQNQtSettingsStore store(u"Tessmark", product);
        QNSettingsPath root;
        Walk(store, root);
    }
    ReadSection(u"Preferences");
    ReadSection(u"General");
    ReleaseAppProperties();
    std::filesystem::remove(ini);
    return 0;
}
