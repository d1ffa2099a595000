#pragma once
// MS Project XML import: a file becomes one new project of the workspace, with its tasks,
// outline tree and links, and the file's calendars, resources and assignments added to the
// whole workspace.
//
// Both document operations call ImportMSProjectXmlFile: opening a ".xml" file (a fresh
// workspace without projects) and importing into the open workspace. What differs follows
// from the workspace: the file's currency settings apply only when it held no project before.
// The file's project calendar fills the workspace's standard calendar in both cases.
//
// The import is one kernel update of its own and must be the outermost one (the caller holds
// no update): a refused file (unreadable, damaged, an external entity, a calendar over the
// caps) cancels that update, so the workspace is left exactly as it was, and the error log
// stays beside the file (a name relative to the working folder is resolved first). Links are made last, once every task exists; one that cannot be
// made is skipped, counted and logged. After a successful import the critical path is
// computed. A document whose outermost element is not MS Project's Project is refused. A
// kept import files no undo step and clears the history before it.

#include <cstdint>
#include <string>

class CQNKernel;
class INBFormatManager;
class IQNProgress;

struct MSProjectXmlImportOptions {
    // Keep an error log: "<file without extension>.xlog" beside the file, made only when an
    // error is logged.
    bool logFlag = true;
    // Told how much of the file is read as the parse goes (not owned; null for none).
    IQNProgress* progress = nullptr;
    // Where the log goes when the file's folder cannot take it (the user may read files in
    // folders he cannot write into). Empty: the user's state folder,
    // "$XDG_STATE_HOME/vantrel-project" ("~/.local/state/vantrel-project").
    std::u16string logFallbackFolder;
};

// The user's state folder for logs, as above; empty when neither variable names a folder.
std::u16string DefaultImportLogFolder();

struct MSProjectXmlImportResult {
    bool imported = false;
    // CNewXmlArch::ErrCode of the parse (0 none); 13 also for a file refused by a cap.
    int error = 0;
    // Every logged line, each ended by "\r\n".
    std::u16string errorText;
    // The error log written beside the file; empty when none was made. An import that was
    // kept has one when links were skipped.
    std::u16string logPath;
    // Links of the file that could not be made (a cycle, a missing predecessor, a task
    // linked to itself); each has a line in the log.
    int skippedLinks = 0;
    // What the file held that the import passed over, each written to the log: kinds of
    // element the workspace has no place for and how many such elements in all, and values
    // that did not read (their task or resource took a default or, for a duration, its dates).
    int leftOutKinds = 0;
    long long leftOutElements = 0;
    long long unreadValues = 0;
    // Why a file was refused, for the user: that it does not exist or is not XML, else the
    // logged error lines. Empty after an import.
    std::u16string reason;
    // The kernel object id of the project made; 0 when none stayed.
    std::int32_t projectId = 0;
};

// formatManager may be null (the currency settings are then not applied). False (with the
// workspace unchanged) without a kernel or a file name, when the kernel is inside an update,
// or when the file is refused.
MSProjectXmlImportResult ImportMSProjectXmlFile(const std::u16string& fileName, CQNKernel* kernel,
                                                INBFormatManager* formatManager,
                                                const MSProjectXmlImportOptions& options = {});
