// Files from outside must not make the reader read other files, reach the network, or expand
// entities into gigabytes.
#include "tests/exchange/XmlTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qn::test::xml;

// A marker that occurs in no test document, so finding it in the collected text means that the
// file was opened and read.
constexpr const char* kSecret = "TOP-SECRET-CONTENT";

class XmlSecurity : public ::testing::Test {
protected:
    qn::test::TempDir dir;
    std::filesystem::path secret = dir / "secret.txt";
    std::filesystem::path path = dir / "plan.xml";

    void SetUp() override
    {
        WriteFile(secret, kSecret);
        // Both files declare the same entity, pointing at the marker file, but are reached in
        // different ways: this one as the external DTD, the other through a parameter entity.
        WriteFile(dir / "evil.dtd", "<!ENTITY xxe SYSTEM 'file://" + secret.string() + "'>");
        WriteFile(dir / "params.ent", "<!ENTITY xxe SYSTEM 'file://" + secret.string() + "'>");
    }

    // Parses the document and answers every text the reader handed on.
    std::string ParseAndCollect(const std::string& document, int& result)
    {
        WriteFile(path, document);
        ParseRun run;
        run.serializer.watch = {u"Title", u"Name", u"Project"};
        std::string seen;
        // Recorded events hold element texts but no attribute values, so those are collected here,
        // at each event. A cell may not exist yet at an early event, hence the pointer check.
        run.serializer.hook = [&](CNewXmlArch& archive, const std::string&) {
            for (const char16_t* name : {u"Title", u"Name", u"Project"})
                if (const CNewParamCell* cell = archive.GetValueCell(name))
                    for (const auto& p : cell->GetAttributes().GetPairs())
                        seen += Narrow(p.value);
        };
        result = run.Run(path);
        // The events are added whatever the result was, so text handed on before a failure is
        // searched too.
        for (const auto& e : run.serializer.events)
            seen += e + "\n";
        return seen;
    }
};

TEST_F(XmlSecurity, ExternalEntitiesAndDtdsAreNeverRead)
{
    const std::string file = "file://" + secret.string();
    struct Case {
        const char* why;
        std::string document;
        // An undeclared entity is an error unless the document names an external DTD (which
        // might have declared it): then the reference is left out.
        int result = CNewXmlArch::kErrParsing;
    } cases[] = {
        {"external entity in text",
         "<?xml version='1.0'?><!DOCTYPE Project [<!ENTITY xxe SYSTEM '" + file +
             "'>]><Project><Title>&xxe;</Title></Project>"},
        {"external entity in an attribute",
         "<!DOCTYPE Project [<!ENTITY xxe SYSTEM '" + file + "'>]><Project a='&xxe;'><Title>t</Title></Project>"},
        {"external DTD declaring it",
         "<!DOCTYPE Project SYSTEM 'file://" + (dir / "evil.dtd").string() +
             "'><Project><Title>&xxe;</Title></Project>",
         CNewXmlArch::kErrNone},
        {"parameter entity pulling a declaration in",
         "<!DOCTYPE Project [<!ENTITY % ext SYSTEM 'file://" + (dir / "params.ent").string() +
             "'>%ext;]><Project><Title>&xxe;</Title></Project>"},
        {"entity over the network",
         "<!DOCTYPE Project [<!ENTITY net SYSTEM 'http://127.0.0.1:9/x'>]><Project><Title>&net;</Title></Project>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        int result = -1;
        const std::string seen = ParseAndCollect(c.document, result);
        // The result code alone would not be enough: the external DTD case succeeds, and a failing
        // parse may already have passed text on.
        EXPECT_EQ(seen.find(kSecret), std::string::npos) << seen;
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(XmlSecurity, EntityBombsFailAtOnce)
{
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE Project [<!ENTITY lol0 'lol'>";
    // Each level names the one below it ten times, so lol9 stands for 10^9 copies of "lol", about
    // 3 billion characters, from a document of under 1 KB.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            laughs += "&lol" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><Project><Title>&lol9;</Title></Project>";

    // This one has no nesting: a single entity of 50000 characters is used 50000 times, which
    // makes 2.5 billion. A limit on nesting depth alone would not stop it.
    std::string quadratic = "<!DOCTYPE Project [<!ENTITY a '" + std::string(50000, 'a') + "'>]><Project><Title>";
    for (int i = 0; i < 50000; ++i)
        quadratic += "&a;";
    quadratic += "</Title></Project>";

    for (const auto& [why, document] : {std::pair{"billion laughs", laughs}, std::pair{"quadratic blow-up", quadratic}}) {
        SCOPED_TRACE(why);
        int result = -1;
        const std::string seen = ParseAndCollect(document, result);
        EXPECT_EQ(result, CNewXmlArch::kErrParsing);
        // The bound lies below the 50000 characters of a single expansion of the entity in the
        // second document.
        EXPECT_LT(seen.size(), 10000u) << "nothing was expanded";
    }
}

TEST_F(XmlSecurity, ADoctypeWithoutEntitiesIsHarmless)
{
    int result = -1;
    // A DOCTYPE by itself must not be refused. The predefined &amp; and the character reference
    // &#65;, which is A, need no declaration and are still resolved.
    const std::string seen = ParseAndCollect(
        "<?xml version='1.0'?><!DOCTYPE Project [<!ELEMENT Project ANY>]><Project><Title>plain &amp; &#65;</Title></Project>",
        result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(seen.find("Title=plain & A"), std::string::npos) << seen;
}

} // namespace
