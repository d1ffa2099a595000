// The command line and the shell's command texts.
#include "app/GTShellCommand.h"

#include <gtest/gtest.h>

namespace {

// Kind and file are both compared for each text, so a refused text must come back as Invalid with
// an empty file, not with a half-read path.
TEST(ShellCommand, CommandTextsParse)
{
    struct Case {
        const char* name;
        QString text;
        GTShellCommand::Kind kind;
        QString file;
    };
    // Verbs match in any case and blanks around the brackets are skipped, but the path must be
    // quoted, open takes exactly one argument and a second command refuses the whole text. In the
    // last row the path is "/" + 520 letters + ".vnp", 525 characters.
    const Case cases[] = {
        {"Open", R"([open("/home/a/plan.vnp")])", GTShellCommand::Open, "/home/a/plan.vnp"},
        {"OpenAnyCase", R"( [OPEN("/a b/c.gtr")] )", GTShellCommand::Open, "/a b/c.gtr"},
        {"Print", R"([print("/p.vnp")])", GTShellCommand::Print, "/p.vnp"},
        {"PrintTo", R"([printto("/p.vnp","Laser","drv","lpt1")])", GTShellCommand::PrintTo, "/p.vnp"},
        {"Unquoted", R"([open(/p.vnp)])", GTShellCommand::Invalid, ""},
        {"TwoCommands", R"([open("/a.vnp")][open("/b.vnp")])", GTShellCommand::Invalid, ""},
        {"WrongArgumentCount", R"([open("/a.vnp","x")])", GTShellCommand::Invalid, ""},
        {"UnknownVerb", R"([delete("/a.vnp")])", GTShellCommand::Invalid, ""},
        {"Empty", "", GTShellCommand::Invalid, ""},
        {"TooLong", "[open(\"/" + QString(520, u'a') + ".vnp\")]", GTShellCommand::Invalid, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GTShellCommand command = ParseShellCommandText(c.text);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.file, c.file);
    }
    // The table has no column for the printer, so it is checked here: it is the second argument of
    // printto.
    EXPECT_EQ(ParseShellCommandText(R"([printto("/p.vnp","Laser","drv","lpt1")])").printer, "Laser");
    // Round trip: a path with a blank must survive being wrapped as a command and parsed again.
    EXPECT_EQ(ParseShellCommandText(MakeOpenCommandText("/x y.vnp")).file, "/x y.vnp");
}

TEST(ShellCommand, CommandLineSwitches)
{
    struct Case {
        const char* name;
        QStringList arguments;
        GTShellCommand::Kind kind;
        QString file;
        bool splash;
    };
    // A switch may begin with "/" or "-", and a print switch takes the argument after it as the
    // file. The name stays relative, as it was typed. Only the two embedding switches turn the
    // splash off.
    const Case cases[] = {
        {"Nothing", {}, GTShellCommand::New, "", true},
        {"File", {"plan.vnp"}, GTShellCommand::Open, "plan.vnp", true},
        {"Dde", {"/dde"}, GTShellCommand::Dde, "", true},
        {"Print", {"/p", "plan.vnp"}, GTShellCommand::Print, "plan.vnp", true},
        {"PrintTo", {"-pt", "plan.vnp", "Laser", "drv", "port"}, GTShellCommand::PrintTo, "plan.vnp", true},
        {"Register", {"/RegServer"}, GTShellCommand::Register, "", true},
        {"Unregister", {"-unregister"}, GTShellCommand::Unregister, "", true},
        {"Embedding", {"-Embedding"}, GTShellCommand::Embedding, "", false},
        {"Automation", {"/automation"}, GTShellCommand::Embedding, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GTShellCommand command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.file, c.file);
        EXPECT_EQ(command.showSplash, c.splash);
    }
}

} // namespace
