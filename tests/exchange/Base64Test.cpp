/*
 * Checks CBase64 by encoding bytes, decoding the text again and comparing it with the start, first
 * on published vectors and then on a block of 250 bytes. The last test goes through refused
 * arguments, skipped characters and output limits on one coder object, so a call must not be
 * disturbed by what earlier calls left behind.
 */
#include "exchange/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesTheVectorsOfTheStandard)
{
    // RFC 4648, section 10.
    const struct {
        const char* data;
        const char* text;
    } cases[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto data = Bytes(c.data);
        EXPECT_EQ(CBase64::EncodeToString(data.data(), static_cast<int>(data.size())), c.text);
        // Four spare bytes, so that a decoder giving too many shows up as a longer result instead
        // of being cut to the right length.
        std::vector<uint8_t> back(data.size() + 4);
        CBase64 coder;
        const int n = coder.Decode(c.text, back.data(), static_cast<int>(back.size()));
        back.resize(static_cast<size_t>(n));
        EXPECT_EQ(back, data);
    }
}

TEST(Base64, ABlockIsOneTextWithPaddingOnlyAtItsEnd)
{
    std::vector<uint8_t> data(250);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    // 250 bytes are 83 groups of three and one byte over: 84 groups of four characters, 336 in
    // all, the last with two pads.
    const std::string text = CBase64::EncodeToString(data.data(), 250);
    ASSERT_EQ(text.size(), 336u);
    EXPECT_EQ(text.substr(334), "==");
    EXPECT_EQ(text.find('='), 334u);

    std::vector<uint8_t> back(250);
    CBase64 coder;
    EXPECT_EQ(coder.Decode(text.c_str(), back.data(), 250), 250);
    EXPECT_EQ(back, data);
}

TEST(Base64, RefusesNothingToDoAndStaysInsideItsBuffers)
{
    CBase64 coder;
    char out[8] = {};
    uint8_t bytes[8] = {};
    const uint8_t one = 1;
    EXPECT_EQ(coder.Encode(nullptr, out, 1), 0);
    EXPECT_EQ(coder.Encode(&one, nullptr, 1), 0);
    EXPECT_EQ(coder.Encode(&one, out, 0), 0);
    EXPECT_EQ(coder.Decode(nullptr, bytes, 8), 0);
    EXPECT_EQ(coder.Decode("Zm9v", nullptr, 8), 0);
    EXPECT_EQ(coder.Decode("Zm9v", bytes, 0), 0);

    // Characters outside the alphabet are skipped; "=" ends the input; the output is bounded.
    EXPECT_EQ(coder.Decode("Zm\n9v YmFy", bytes, 8), 6);
    EXPECT_EQ(std::string(bytes, bytes + 6), "foobar");
    EXPECT_EQ(coder.Decode("Zg==Zm9v", bytes, 8), 1);
    EXPECT_EQ(coder.Decode("Zm9vYmFy", bytes, 4), 4);
}

} // namespace
