#pragma once
// A binary-to-text coding of byte blocks inside XML values (CBase64 is the one there is).

#include <cstdint>

class CMIMECode {
public:
    virtual ~CMIMECode() = default;
    // Writes the text of length bytes of data to out (the caller sizes it, see the coding's
    // EncodedLength) and answers the number of characters written, without a terminator.
    virtual int Encode(const uint8_t* data, char* out, int length) = 0;
    // Reads text (zero-terminated) into out, at most length bytes; answers the bytes written.
    virtual int Decode(const char* text, uint8_t* out, int length) = 0;
};
