#pragma once
// The font source: the few shared fonts that views, grids, reports and dialogs draw their
// texts with. One face and two sizes (main and alternate), each size with four fonts by
// role: title (1.2 x the size, regular), regular, bold, bold italic; all in points.
//
// The application data makes the one source of the process and sets the face and both
// sizes. A set exists from its size call until a different size, a face change followed by
// a size call, a reset, or destruction; getters answer null while their set is not built.
// The source owns its fonts and never changes one after making it, so callers may keep a
// pointer until the next size, face or reset call.

#include "graphics/TMFont.h"

#include <array>
#include <memory>
#include <string>

class IQNFontDataSrc {
public:
    virtual ~IQNFontDataSrc() = default;
    // -1 while unset.
    virtual double GetFontSize(bool alternate) const = 0;
    virtual double GetCurrentFontSize() const = 0;
    virtual const CTMFont* GetTitleFont(bool alternate) const = 0;
    virtual const CTMFont* GetCurrentTitleFont() const = 0;
    virtual const CTMFont* GetRegularFont(bool alternate) const = 0;
    virtual const CTMFont* GetCurrentRegularFont() const = 0;
    virtual const CTMFont* GetBoldFont(bool alternate) const = 0;
    virtual const CTMFont* GetCurrentBoldFont() const = 0;
    virtual const CTMFont* GetBoldItalicFont(bool alternate) const = 0;
    virtual const CTMFont* GetCurrentBoldItalicFont() const = 0;
};

class CQNFontDataSrc : public IQNFontDataSrc {
public:
    CQNFontDataSrc() = default;
    ~CQNFontDataSrc() override = default;
    CQNFontDataSrc(const CQNFontDataSrc&) = delete;
    CQNFontDataSrc& operator=(const CQNFontDataSrc&) = delete;

    double GetFontSize(bool alternate) const override { return Set(alternate).size; }
    double GetCurrentFontSize() const override { return GetFontSize(m_alternateMode); }
    const CTMFont* GetTitleFont(bool alternate) const override { return Font(alternate, kTitle); }
    const CTMFont* GetCurrentTitleFont() const override { return GetTitleFont(m_alternateMode); }
    const CTMFont* GetRegularFont(bool alternate) const override { return Font(alternate, kRegular); }
    const CTMFont* GetCurrentRegularFont() const override { return GetRegularFont(m_alternateMode); }
    const CTMFont* GetBoldFont(bool alternate) const override { return Font(alternate, kBold); }
    const CTMFont* GetCurrentBoldFont() const override { return GetBoldFont(m_alternateMode); }
    const CTMFont* GetBoldItalicFont(bool alternate) const override { return Font(alternate, kBoldItalic); }
    const CTMFont* GetCurrentBoldItalicFont() const override { return GetBoldItalicFont(m_alternateMode); }

    const std::u16string& GetFontName() const { return m_face; }
    // A different face marks both sizes unset: the next size call builds with it. The
    // fonts already built stay until then.
    void SetFontName(const std::u16string& face);
    // Builds the main set unless it already exists at this size.
    void SetFontSize(double size);
    void SetAltFontSize(double size);
    void ResetFonts();
    void ResetAltFonts();

    // false selects the main set for the "current" getters, true the alternate one.
    void SetAlternateMode(bool alternate) { m_alternateMode = alternate; }
    bool IsAlternateMode() const { return m_alternateMode; }

private:
    enum Role { kTitle, kRegular, kBold, kBoldItalic, kRoleCount };
    struct FontSet {
        double size = -1.0;
        std::array<std::unique_ptr<CTMFont>, kRoleCount> fonts;
    };

    const FontSet& Set(bool alternate) const { return alternate ? m_alternate : m_main; }
    const CTMFont* Font(bool alternate, Role role) const { return Set(alternate).fonts[role].get(); }
    void Build(FontSet& set, double size);
    static void Reset(FontSet& set);

    std::u16string m_face;
    FontSet m_main;
    FontSet m_alternate;
    bool m_alternateMode = false;
};
