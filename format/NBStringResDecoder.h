#pragma once
// Turns an interface-text id into its text; the workspace document owns one and hands it to
// code that keeps text ids rather than texts.

#include <string>

class INBStringResDecoder {
public:
    virtual ~INBStringResDecoder() = default;
    // The text registered under id, or an empty text when the table has none.
    virtual std::u16string Decode(int id) const = 0;
};

class CNBStringResDecoder : public INBStringResDecoder {
public:
    std::u16string Decode(int id) const override;
};
