#pragma once
// The process-wide table of interface texts. Each text is registered once, by a static
// initialiser in the code that shows it, under a narrow key with its default wording; the
// registration answers an integer id that the caller keeps (ids count from 1 in the order
// the initialisers run, so code never writes an id as a literal). Every later use asks for
// the text by id. A subclass may supply other wordings by key through LookupString; the
// table itself supplies none.

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IQNStringManager {
public:
    virtual ~IQNStringManager() = default;
    virtual int RegisterString(const char* key, std::u16string_view defaultText) = 0;
    // The text of id, or nullptr for an id never registered. The text stays valid as long
    // as the table lives (until process exit for the global table).
    virtual const std::u16string* GetString(int id) = 0;
    virtual bool LookupString(const std::string& key, std::u16string& text) = 0;
};

class CQNStringManager : public IQNStringManager {
public:
    CQNStringManager() = default;
    ~CQNStringManager() override;

    // An empty or null key files nothing and answers the current counter.
    int RegisterString(const char* key, std::u16string_view defaultText) override;
    const std::u16string* GetString(int id) override;
    // The translation hook; the table itself has no other wordings.
    bool LookupString(const std::string& key, std::u16string& text) override;

    // The registered keys in registration order (a key registered twice shows twice).
    std::vector<std::string> GetKeys() const;

private:
    struct Entry {
        std::string key;
        std::u16string defaultText;
    };
    std::deque<Entry> m_entries;                        // id - 1 -> entry; stable addresses
    std::unordered_map<int, std::u16string> m_overrides; // filled by LookupString answers
    int m_counter = 0;
};

// The process-wide table, made on first use (static initialisers of any unit may call it).
CQNStringManager* GetStringManager();

// Registers a text during static initialisation and keeps its id:
//   static const QNStringId s_taskName("TaskName", u"Task");
//   ... GetStringManager()->GetString(s_taskName)
class QNStringId {
public:
    QNStringId(const char* key, std::u16string_view defaultText)
        : m_id(GetStringManager()->RegisterString(key, defaultText)) {}
    operator int() const { return m_id; }
    // The current wording; empty when unknown.
    std::u16string Text() const;

private:
    int m_id;
};
