#pragma once
// The controllers and data of the two export option dialogs: Export to Outline (id 16) and
// Export to MS Project XML (id 17). The data holds plain flags, no value states: the export
// reads the user's answer from the controller after the showing, not from the modal result.
//
// Every showing starts from the defaults (TAB indent, all projects, subprojects included);
// neither dialog remembers the last choice. OK runs the view's SaveData and the controller's
// Apply, which marks the data confirmed; Cancel, Escape and the close box leave it unconfirmed.

#include "appdata/GTDialogControllers.h"

#include <cstdint>
#include <map>
#include <string>

class CGTExportOutlineDlgData : public CNBDlgData {
public:
    bool useBlanks = false; // false: one TAB per level
    bool includeSubprojects = false;
    bool confirmed = false;
};

class CGTExportOutlineDlgController : public IGTExportOutlineDlgController {
public:
    int ShowModal() override;
    void Apply() override;
    std::unique_ptr<CNBDlgData> CreateData() override;

    // The data's flags; false without data.
    bool UseBlanks() const;
    bool IncludeSubprojects() const;
    bool IsConfirmed() const;

    bool AskOptions(GTOutlineExportOptions& options) override;

    CGTExportOutlineDlgData* Data() const;
};

class CGTExportMSProjectXMLDlgData : public CNBDlgData {
public:
    bool confirmed = false;
    std::int32_t projectId = 0; // the chosen project's object id; 0 for all projects
    bool includeSubprojects = false;
    std::map<std::int32_t, std::u16string> projects; // object id -> name
};

class CGTExportMSProjectXMLDlgController : public IGTExportMSProjectXMLDlgController {
public:
    int ShowModal() override;
    void Apply() override;
    std::unique_ptr<CNBDlgData> CreateData() override;

    void SetProjects(const std::map<std::int32_t, std::u16string>& projects);
    // The data's fields; false or 0 without data.
    bool IsConfirmed() const;
    bool IncludeSubprojects() const;
    std::int32_t GetSelectedProject() const;

    // Offers the document's projects, then asks.
    bool AskOptions(CGTDocument& document, MSProjectXmlExportOptions& options) override;

    CGTExportMSProjectXMLDlgData* Data() const;
};
