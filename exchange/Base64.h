#pragma once
// Base64 of RFC 4648: the standard alphabet "A"-"Z", "a"-"z", "0"-"9", "+", "/", with "="
// padding. A block is one text, so padding only stands at its end.

#include "exchange/MIMECode.h"

#include <string>

class CBase64 : public CMIMECode {
public:
    // The 64 characters and then the padding "=".
    static const char* Alphabet();
    // Characters that Encode writes for length bytes.
    static int EncodedLength(int length);

    // Nothing (0) when data or out is null or length is below 1.
    int Encode(const uint8_t* data, char* out, int length) override;
    // Characters outside the alphabet are skipped and "=" ends the input; a final group of two
    // or three characters gives one or two bytes. Writes no more than length bytes; 0 when
    // text or out is null or length is below 1.
    int Decode(const char* text, uint8_t* out, int length) override;

    static std::string EncodeToString(const uint8_t* data, int length);
};
