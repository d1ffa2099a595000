/*
 * Checks that preferences written through CQNPreferencesArch reach an INI file by way of the Qt
 * settings store and come back with their types. The fixture points QSettings at a temporary
 * folder and installs the store; a test then opens an archive, opens a section in it and reads or
 * writes values by name. Some tests compare the file's text or prepare it by hand, and one asks
 * the store directly. Writing archives sit in their own block, because the file is complete only
 * once the archive is closed. One test starts this executable again, to read without anything kept
 * in memory.
 */
#include "platform/QNQtSettingsStore.h"

#include "framework/QNPreferencesArch.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Set in the second process that reads back what the first one wrote: the settings folder.
constexpr const char* kReaderVariable = "VANTREL_PREFERENCES_READER";

// Gives each test an empty settings folder, except in the reading process, which uses the folder
// of the process that started it.
class QtPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* readerDir = std::getenv(kReaderVariable);
        m_folder = readerDir ? QString::fromLocal8Bit(readerDir) : QString::fromStdString(m_dir.path().string());
        // Comes before any QSettings is created, because a changed path does not affect objects
        // that already exist.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder);
        SetAppPropertyKey(1, u"Vantrel Project 3");
        InstallQtSettingsStore();
    }

    void TearDown() override
    {
        // Both are global to the process, so they are reset for the tests that follow.
        ReleaseAppProperties();
        SetSettingsStoreFactory(nullptr);
    }

    // Asks QSettings for the path, so the tests need not know how it builds one from the folder
    // and the two names.
    static QString IniFile()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, "Tessmark", "Vantrel Project 3").fileName();
    }

    qn::test::TempDir m_dir;
    QString m_folder;
};

enum class Kind { Int, Double, Text, Bytes };

// Only the field that matches kind counts; the others keep their defaults.
struct StoredValue {
    const char* name;
    std::u16string section; // may be a path joined by "\"
    std::u16string valueName;
    Kind kind;
    int32_t integer = 0;
    double number = 0;
    std::u16string text = {};
    std::vector<uint8_t> bytes = {};
};

// The texts are chosen to be mistaken for something else: "8" for a number, "dword:8" for the
// store's own tag, and one full of characters that mean something in an INI file. Doubles reach
// the file with six decimals, so 2.5 and -0.125 are values that survive exactly. In the section
// with slashes, "/" belongs to a name while "\" separates two levels. QSettings treats a group
// called General specially, hence the last entry.
const StoredValue kStored[] = {
    {.name = "Integer", .section = u"Preferences", .valueName = u"HoursPerDay", .kind = Kind::Int, .integer = 8},
    {.name = "NegativeInteger", .section = u"Preferences", .valueName = u"Offset", .kind = Kind::Int, .integer = -7},
    {.name = "Double", .section = u"Preferences", .valueName = u"Ratio", .kind = Kind::Double, .number = 2.5},
    {.name = "NegativeDouble", .section = u"Preferences", .valueName = u"Lag", .kind = Kind::Double, .number = -0.125},
    {.name = "Text", .section = u"Preferences", .valueName = u"ReportPath", .kind = Kind::Text,
     .text = u"/home/user/Reports"},
    {.name = "TextLikeANumber", .section = u"Preferences", .valueName = u"Week", .kind = Kind::Text, .text = u"8"},
    {.name = "TextLikeATag", .section = u"Preferences", .valueName = u"Tagged", .kind = Kind::Text,
     .text = u"dword:8"},
    {.name = "TextWithIniSyntax", .section = u"Preferences", .valueName = u"Odd", .kind = Kind::Text,
     .text = u" a, b ;c=[d] \"e\" @f \n\t"},
    {.name = "UnicodeText", .section = u"Preferences", .valueName = u"Name", .kind = Kind::Text,
     .text = u"\u00E9t\u00E9 \u65E5 \U0001F4C5"},
    {.name = "EmptyText", .section = u"Preferences", .valueName = u"Empty", .kind = Kind::Text},
    {.name = "Binary", .section = u"Preferences", .valueName = u"WorkingTime", .kind = Kind::Bytes,
     .bytes = {0, 1, 0xFF, 0x80, 0}},
    {.name = "SlashesInNames", .section = u"Saved/Filters\\Item 0", .valueName = u"a/b\\c%25", .kind = Kind::Int,
     .integer = 3},
    {.name = "GeneralGroup", .section = u"General", .valueName = u"x", .kind = Kind::Int, .integer = 1},
};

// Writes into the section that is open, so the caller opens it first and closes it afterwards.
void WriteStored(CQNPreferencesArch& arch, const StoredValue& v)
{
    switch (v.kind) {
    case Kind::Int: EXPECT_TRUE(arch.WriteInt(v.valueName, v.integer)); break;
    case Kind::Double: EXPECT_TRUE(arch.WriteDouble(v.valueName, v.number)); break;
    case Kind::Text: EXPECT_TRUE(arch.WriteString(v.valueName, v.text)); break;
    case Kind::Bytes: EXPECT_TRUE(arch.WriteBinary(v.valueName, v.bytes.data(), v.bytes.size())); break;
    }
}

// Reads with the value's own type, then checks that the other types refuse it.
void CheckStored(CQNPreferencesArch& arch, const StoredValue& v)
{
    // The integer, number and text differ from the stored values of their type, so a read that
    // reports success without setting anything is noticed.
    int32_t integer = 12345;
    double number = 0;
    std::u16string text = u"unset";
    uint8_t buffer[64] = {};
    switch (v.kind) {
    case Kind::Int:
        EXPECT_TRUE(arch.ReadInt(v.valueName, integer));
        EXPECT_EQ(integer, v.integer);
        EXPECT_FALSE(arch.ReadString(v.valueName, text));
        break;
    case Kind::Double:
        EXPECT_TRUE(arch.ReadDouble(v.valueName, number));
        EXPECT_EQ(number, v.number);
        // A double is stored as text with the sz tag, so only the integer read is expected to
        // refuse it and ReadString is not tried.
        EXPECT_FALSE(arch.ReadInt(v.valueName, integer));
        break;
    case Kind::Text:
        EXPECT_TRUE(arch.ReadString(v.valueName, text));
        EXPECT_EQ(text, v.text);
        EXPECT_FALSE(arch.ReadInt(v.valueName, integer));
        // ReadBinary reports a refusal as 0 bytes.
        EXPECT_EQ(arch.ReadBinary(v.valueName, buffer, sizeof buffer), 0u);
        break;
    case Kind::Bytes:
        EXPECT_EQ(arch.ReadBinary(v.valueName, buffer, sizeof buffer), v.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + v.bytes.size()), v.bytes);
        EXPECT_FALSE(arch.ReadString(v.valueName, text));
        break;
    }
}

TEST_F(QtPreferences, EveryTypeSurvivesAFreshProcess)
{
    // The same test plays both parts: the environment variable is set only for the process started
    // further down.
    if (std::getenv(kReaderVariable)) {
        // The reading process.
        CQNPreferencesArch arch(true);
        for (const auto& v : kStored) {
            SCOPED_TRACE(v.name);
            ASSERT_TRUE(arch.OpenSection(v.section));
            CheckStored(arch, v);
            arch.CloseSection();
        }
        // The writer opened this section without storing a value in it, and that alone must make
        // it exist.
        EXPECT_TRUE(arch.OpenSection(u"EmptySection"));
        EXPECT_FALSE(arch.OpenSection(u"NeverWritten"));
        // Left as proof that the reader got this far. A run whose filter matches no test also
        // exits with 0, so the exit code alone would not show it.
        std::ofstream((m_folder + "/checked").toStdString()) << "done";
        return;
    }

    {
        CQNPreferencesArch arch(false);
        for (const auto& v : kStored) {
            SCOPED_TRACE(v.name);
            ASSERT_TRUE(arch.OpenSection(v.section));
            WriteStored(arch, v);
            arch.CloseSection();
        }
        EXPECT_TRUE(arch.OpenSection(u"EmptySection"));
    } // closing the writing archive syncs the file

    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kReaderVariable, m_folder);
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats this test's name and has to change with it; otherwise the second process
    // runs nothing and the "checked" file is missing.
    reader.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=QtPreferences.EveryTypeSurvivesAFreshProcess"});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QByteArray output = reader.readAll();
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(QFile::exists(m_folder + "/checked")) << output.toStdString();
}

TEST_F(QtPreferences, ValuesAreTaggedTextInTheFile)
{
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.OpenSection(u"Preferences"));
        arch.WriteInt(u"HoursPerDay", 8);
        arch.WriteInt(u"Minus", -1);
        arch.WriteDouble(u"Ratio", 2.5);
        arch.WriteString(u"Path", u"x");
        const uint8_t bytes[] = {0xAB, 0x01};
        arch.WriteBinary(u"Block", bytes, sizeof bytes);
    }
    QFile file(IniFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ini = file.readAll();
    // Integers are written as unsigned 32-bit numbers, so -1 becomes 4294967295, and bytes as two
    // lower-case hex digits each.
    for (const char* line : {"[Preferences]", "HoursPerDay=dword:8", "Minus=dword:4294967295", "Ratio=sz:2.500000",
                             "Path=sz:x", "Block=binary:ab01"})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.toStdString();
    // Only the values written: a key that holds values needs no mark of its own.
    EXPECT_FALSE(ini.contains("%25%2B")) << ini.toStdString();
}

// A file marked by an older run: the keys written again lose their marks, an empty key keeps
// its own.
TEST_F(QtPreferences, KeysWrittenAgainLoseTheirOldMarks)
{
    {
        QFile file(IniFile());
        // QFile does not create folders, and the one for the settings does not exist yet in a new
        // temporary folder.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(IniFile()).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Preferences]\n%25%2B=\nHoursPerDay=dword:8\n\n[Empty]\n%25%2B=\n");
    }
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.OpenSection(u"Preferences"));
        arch.WriteInt(u"HoursPerDay", 7);
        arch.CloseSection();
        // Opened but given no value, so this key still needs its mark.
        ASSERT_TRUE(arch.OpenSection(u"Empty"));
    }
    QFile file(IniFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ini = file.readAll();
    EXPECT_TRUE(ini.contains("HoursPerDay=dword:7")) << ini.toStdString();
    // Two marks went in and one is left; the next check shows that it is the one under [Empty].
    EXPECT_EQ(ini.count("%25%2B="), 1) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Empty]\n%25%2B=")) << ini.toStdString();
}

TEST_F(QtPreferences, HandEditedValuesReadAsText)
{
    {
        QFile file(IniFile());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(IniFile()).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // None of these has a usable tag: three have no tag, "dword:x" has no digits and
        // "binary:abc" has an odd number of them. The last two must come back whole, prefix
        // included. QSettings itself splits an unquoted a,b into a list, which has to be joined
        // again.
        file.write("[Preferences]\nHoursPerDay=8\nRatio=3.25\nList=a,b\nBad=dword:x\nHex=binary:abc\n");
    }
    CQNPreferencesArch arch(true);
    ASSERT_TRUE(arch.OpenSection(u"Preferences"));
    int32_t hours = 5;
    EXPECT_FALSE(arch.ReadInt(u"HoursPerDay", hours));
    // A refused read leaves the caller's value alone, so a default set beforehand survives.
    EXPECT_EQ(hours, 5);
    double ratio = 0;
    // Plain text is accepted as a double, although the integer read above insists on its tag.
    EXPECT_TRUE(arch.ReadDouble(u"Ratio", ratio));
    EXPECT_EQ(ratio, 3.25);
    const struct {
        std::u16string name;
        std::u16string text = {};
    } texts[] = {{u"HoursPerDay", u"8"}, {u"List", u"a,b"}, {u"Bad", u"dword:x"}, {u"Hex", u"binary:abc"}};
    for (const auto& t : texts) {
        std::u16string text = {};
        EXPECT_TRUE(arch.ReadString(t.name, text));
        EXPECT_EQ(text, t.text);
    }
}

TEST_F(QtPreferences, MissingSectionWritesNothing)
{
    {
        CQNPreferencesArch arch(true);
        EXPECT_FALSE(arch.OpenSection(u"Filters"));
        int32_t count = 0;
        EXPECT_FALSE(arch.ReadInt(u"AmountOfFilters", count));
    }
    // Neither the failed open nor the failed read may create the file.
    EXPECT_FALSE(QFile::exists(IniFile()));
    EXPECT_FALSE(CQNQtSettingsStore(u"Tessmark", u"Vantrel Project 3").HasKey({u"Filters"}));
}

TEST_F(QtPreferences, NamesKeepTheirSlashes)
{
    {
        CQNPreferencesArch arch(false);
        // "A/B" is one key, not B inside A, which the HasKey check on "A" confirms. In the value
        // name the backslash is an ordinary character too.
        ASSERT_TRUE(arch.OpenSection(u"A/B"));
        arch.WriteInt(u"x\\y/z%", 1);
        arch.WriteInt(u"", 2); // the unnamed value of a key
    }
    CQNQtSettingsStore store(u"Tessmark", u"Vantrel Project 3");
    std::vector<std::u16string> names;
    EXPECT_TRUE(store.KeyNames({}, names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"A/B"});
    // Cleared so that the names of the keys cannot mix with those of the values.
    names.clear();
    EXPECT_TRUE(store.ValueNames({u"A/B"}, names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"x\\y/z%"}));
    EXPECT_FALSE(store.HasKey({u"A"}));
    // The store holds integers unsigned, so the expected value is a uint32_t although WriteInt was
    // used.
    EXPECT_EQ(store.ReadValue({u"A/B"}, u""), QNSettingValue(uint32_t{2}));
}

} // namespace
