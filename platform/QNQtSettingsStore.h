#pragma once
// The settings store of the running program: the user's QSettings of maker "Tessmark" and
// the application key ("Vantrel Project 3"), an INI file under the user's config folder.
//
// INI files keep no types, so every value is written as tagged text: "dword:8",
// "sz:<text>", "binary:<hex>"; a DWORD read by a later process is still a DWORD and text that
// looks like a number is still text. Untagged text (a value edited by hand) reads as text.
// QSettings splits names at "/" and "\", so names are escaped ("%2F", "%5C", "%25"). INI files
// keep no empty groups: a key created empty and still empty when the file is written is marked
// by a value named "%+" so that it survives into the next process. A key that holds anything
// carries no marker (one left by an older run is taken out when the key is created again).

#include "framework/QNSettingsStore.h"

#include <QString>

#include <memory>
#include <set>

class QSettings;

class CQNQtSettingsStore : public IQNSettingsStore {
public:
    CQNQtSettingsStore(const std::u16string& maker, const std::u16string& product);
    ~CQNQtSettingsStore() override;
    CQNQtSettingsStore(const CQNQtSettingsStore&) = delete;
    CQNQtSettingsStore& operator=(const CQNQtSettingsStore&) = delete;

    bool HasKey(const QNSettingsPath& key) override;
    bool CreateKey(const QNSettingsPath& key) override;
    std::optional<QNSettingValue> ReadValue(const QNSettingsPath& key, std::u16string_view name) override;
    // Writes without checking that the key exists: the property store writes only into keys
    // it opened or created.
    bool WriteValue(const QNSettingsPath& key, std::u16string_view name, const QNSettingValue& value) override;
    bool ValueNames(const QNSettingsPath& key, std::vector<std::u16string>& names) override;
    bool KeyNames(const QNSettingsPath& key, std::vector<std::u16string>& names) override;
    // QSettings::sync; false when the file could not be written.
    bool Flush() override;

    // The INI file.
    QString FileName() const;

private:
    // Marks the created keys that are still empty, unmarks the others.
    void SettleMarkers();

    std::unique_ptr<QSettings> m_settings;
    std::set<QString> m_created; // groups of the keys created through this store
};

// Makes every property store of the process a CQNQtSettingsStore of maker "Tessmark".
void InstallQtSettingsStore();
