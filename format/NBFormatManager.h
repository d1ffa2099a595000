#pragma once
// The format manager turns model values into the texts that grids, panes, dialogs and reports
// show: durations and cost rates with a unit symbol, costs in one of four layouts, percentages,
// resource types, link types and short dates. It also holds the workspace's three cost
// settings (layout, decimals, currency symbol) and is item 60 of the native file.
//
// Who calls what: the application settings own one manager filled from the preferences; each
// workspace document copies it (settings only) when it creates its content and files the copy
// with its serialization manager. Edit controls and reports observe a manager they are handed.
//
// Numbers are written locale-free ('.' as the decimal point, no grouping); only dates follow
// the user's format, through the kernel's date formatter.

#include "kernel/ObserverBroadcaster.h"
#include "kernel/QNSerializationItem.h"

#include <cstdint>
#include <string>
#include <string_view>

// Tag of the format manager's listener list.
struct _FormatManager_;

// Told once per batch of setting changes that actually changed something.
class CNBFormatManagerListener : public CObserverListener<_FormatManager_> {
public:
    ~CNBFormatManagerListener() override = default;
    virtual void OnFormatChanged() = 0;
};

// Cost layouts, as the file and the preferences ("CostFormat") store them.
enum ENBCostFormat : int {
    NBCostSymbolValue = 0,      // "$12.50"
    NBCostValueSymbol = 1,      // "12.50$"
    NBCostSymbolSpaceValue = 2, // "$ 12.50"
    NBCostValueSpaceSymbol = 3, // "12.50 $"
};

class INBFormatManager : public IQNSerializationItem {
public:
    static constexpr uint32_t kItemID = 60;

    // Durations and rates take a unit 0-4 (minutes, hours, days, weeks, months); another unit
    // gives an empty symbol. Every text is a new string.
    virtual std::u16string FormatDuration(double value, int unit) const = 0;
    virtual std::u16string FormatCost(double value) const = 0;
    virtual std::u16string FormatCostRate(double value, int unit) const = 0;
    // value is already in percent.
    virtual std::u16string FormatPercent(double value) const = 0;
    virtual std::u16string FormatResourceType(int type) const = 0;
    virtual std::u16string FormatLinkType(int type) const = 0;
    // The short date of a day number; the time of day is ignored.
    virtual std::u16string FormatDate(double dayNumber) const = 0;

    virtual void AddListener(CNBFormatManagerListener* listener) = 0;
    // A batch of setter calls notifies at most once, at EndChange (see CNBFormatManagerChange).
    virtual void BeginChange() = 0;
    virtual void EndChange() = 0;

    // The duration symbol ("h") when durationForm, else the rate symbol.
    virtual std::u16string GetUnitSymbol(int unit, bool durationForm) const = 0;
    virtual void SetCostFormat(int layout) = 0;
    virtual int GetCostFormat() const = 0;
    virtual void SetCurrencyDigits(int digits) = 0;
    virtual int GetCurrencyDigits() const = 0;
    virtual void SetCurrencySymbol(std::u16string_view symbol) = 0;
    virtual std::u16string GetCurrencySymbol() const = 0;
};

class CNBFormatManager : public INBFormatManager, public CObserverBroadcaster<_FormatManager_> {
public:
    static constexpr int kDefaultCostFormat = NBCostValueSpaceSymbol;
    static constexpr int kDefaultCurrencyDigits = 2;
    // What a loaded file may set; the preferences code applies the same ranges.
    static constexpr int kMaxCurrencyDigits = 8;
    static constexpr int kMaxCostFormat = NBCostValueSpaceSymbol;

    // Defaults, with the symbols taken from the interface texts.
    CNBFormatManager();
    // Copies the settings and symbols only: the copy is on no serialization manager and has
    // no listeners (a workspace's copy must not call the application's listeners).
    CNBFormatManager(const CNBFormatManager& other);
    CNBFormatManager& operator=(const CNBFormatManager&) = delete;
    ~CNBFormatManager() override = default;

    // Item 60: layout (unsigned 32-bit), digits (unsigned 32-bit), symbol (wide string).
    // Loading clamps layout and digits to their ranges, keeps everything as it was when the
    // archive fails, and notifies nobody.
    void Serialize(CQNArch& archive) override;
    uint32_t GetItemID() const override { return kItemID; }

    std::u16string FormatDuration(double value, int unit) const override;
    std::u16string FormatCost(double value) const override;
    std::u16string FormatCostRate(double value, int unit) const override;
    std::u16string FormatPercent(double value) const override;
    std::u16string FormatResourceType(int type) const override;
    std::u16string FormatLinkType(int type) const override;
    std::u16string FormatDate(double dayNumber) const override;

    void AddListener(CNBFormatManagerListener* listener) override;
    void BeginChange() override;
    void EndChange() override;

    std::u16string GetUnitSymbol(int unit, bool durationForm) const override;
    // The setters store what they are given (a layout outside 0-3 formats costs as empty
    // texts; the digits are bounded when formatting).
    void SetCostFormat(int layout) override;
    int GetCostFormat() const override { return m_costFormat; }
    void SetCurrencyDigits(int digits) override;
    int GetCurrencyDigits() const override { return m_currencyDigits; }
    void SetCurrencySymbol(std::u16string_view symbol) override;
    std::u16string GetCurrencySymbol() const override { return m_currencySymbol; }

private:
    static constexpr int kUnitCount = 5;

    void Notify();

    bool m_batchOpen = false;
    bool m_changed = false;
    std::u16string m_durationSymbols[kUnitCount]; // by unit: minutes .. months
    std::u16string m_rateSymbols[kUnitCount];
    int m_costFormat = kDefaultCostFormat;
    int m_currencyDigits = kDefaultCurrencyDigits;
    std::u16string m_currencySymbol;
};

// Opens a batch of setting changes for its scope: at most one notification, at the end.
class CNBFormatManagerChange {
public:
    explicit CNBFormatManagerChange(INBFormatManager& manager) : m_manager(manager) { m_manager.BeginChange(); }
    ~CNBFormatManagerChange() { m_manager.EndChange(); }
    CNBFormatManagerChange(const CNBFormatManagerChange&) = delete;
    CNBFormatManagerChange& operator=(const CNBFormatManagerChange&) = delete;

private:
    INBFormatManager& m_manager;
};
