#pragma once
// A grid whose rows are bound to row objects and whose cells can be edited in place: a
// header row and rows of 20 under the root, columns 50, 51 and 52 wide (the first fixed), a
// client area of 400 x 300, and an editor double on columns 1 and 2 that stores the text it
// was given into the row's name. Owner notifications and editor calls go to one log.

#include "GridFixture.h"

#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridExtendedDataHub.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "framework/QNSubstrateInplaceEdit.h"
#include "tests/support/FakeRowData.h"

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qn::test {

using EditLog = std::vector<std::string>;

inline std::string RectText(const CQNRect& r)
{
    auto n = [](double v) { return std::to_string(static_cast<long long>(std::lround(v))); };
    return n(r.left) + "," + n(r.top) + "-" + n(r.right) + "," + n(r.bottom);
}

// An editor without a window: it writes each call down; storing sets the row's name to the
// text typed so far (the start key, then whatever the test types).
class LoggingEditor : public CQNCustomInplaceEdit {
public:
    LoggingEditor(EditLog& log, std::string name = "editor") : m_log(log), m_name(std::move(name)) {}
    void SetFont(const CTMFont&) override { m_log.push_back(m_name + " font"); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint& click) override
    {
        shownAt = cell;
        m_log.push_back(m_name + " show " + RectText(cell) + " at " + std::to_string(std::lround(click.x)) + "," +
                        std::to_string(std::lround(click.y)));
    }
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        shownAt = cell;
        text = key ? std::string(1, static_cast<char>(key)) : std::string();
        m_log.push_back(m_name + " show " + RectText(cell) + " key " + std::to_string(key));
    }
    void HideEditor() override
    {
        m_log.push_back(m_name + " hide");
        // A window loses the focus while it is hidden and commits, as the edit windows do.
        if (commitOnHide)
            Commit();
    }
    void LoadValue() override { m_log.push_back(m_name + " load"); }
    void StoreValue() override
    {
        if (auto* row = dynamic_cast<FakeRowData*>(GetEditedObject()))
            row->SetName(std::u16string(text.begin(), text.end()));
        if (onStore)
            onStore();
    }

    std::string text;
    CQNRect shownAt;
    bool commitOnHide = true;
    std::function<void()> onStore;

private:
    EditLog& m_log;
    std::string m_name;
};

class LoggingOwner : public CQNListener, public CQNGridExtendedDataHub {
public:
    explicit LoggingOwner(EditLog& log) : m_log(log) {}
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        if (!n->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage)))
            return false;
        auto* message = static_cast<CQNGridNotificationMessage*>(n);
        const int code = static_cast<int>(message->GetNotifyCode());
        codes.push_back(code);
        if (code == 1 || code == 2)
            m_log.push_back("code " + std::to_string(code) + " " + std::to_string(message->GetObject()) + " " +
                            std::to_string(message->GetValue()));
        return false;
    }
    void RequestNewRow(std::int32_t status) override { m_log.push_back("new row " + std::to_string(status)); }
    std::vector<int> codes;

private:
    EditLog& m_log;
};

struct GridEditFixture : GridFixture {
    explicit GridEditFixture(int rowCount = 4)
    {
        AddColumns(3, 1);
        Grid().BeginUpdate();
        for (int r = 0; r < rowCount; ++r) {
            rows.emplace_back(&log);
            CQNGridControlNode* node = Grid().InsertNode(&Root(), -1);
            for (int c = 0; c < 3; ++c)
                Cell(node, c)->SetFlags(kGridCellReadOnly, false);
            node->GetRow()->SetDataObject(&rows.back());
        }
        Grid().EndUpdate();
        Grid().SetClientSize(400.0, 300.0);
        Grid().GetColumn(1)->SetInplaceEdit(&editor);
        Grid().GetColumn(2)->SetInplaceEdit(&editor);
        Grid().AddListener(&owner);
        Grid().SetExtendedDataHub(&owner);
        CQNGridControlCustom::SetAnchorCell(-1, -1);
    }
    ~GridEditFixture() { Grid().RemoveListener(&owner); }

    static CQNGridControlCell* Cell(CQNGridControlNode* node, int column)
    {
        return static_cast<CQNGridControlCell*>(node->GetRow()->GetChild(column));
    }
    CQNGridControlCell* CellAt(int layoutRow, int column)
    {
        return static_cast<CQNGridControlCell*>(Grid().GetLayoutRow(layoutRow)->GetChild(column));
    }
    // One key press as the view host delivers it: the arrow call, the character call when
    // the key gives one, then key down.
    void Press(std::int32_t key, std::int32_t character = 0, std::int32_t modifiers = 0)
    {
        switch (key) {
        case 37: Grid().OnArrowLeft(modifiers); break;
        case 38: Grid().OnArrowUp(modifiers); break;
        case 39: Grid().OnArrowRight(modifiers); break;
        case 40: Grid().OnArrowDown(modifiers); break;
        default: break;
        }
        if (character)
            Grid().OnChar(character, modifiers);
        Grid().OnKeyDown(character ? character : key, modifiers);
    }
    std::string Focus()
    {
        int row = -1;
        int position = -1;
        Grid().GetFocusCell(row, position);
        return std::to_string(row) + "," + std::to_string(position);
    }
    std::string EditCell()
    {
        int row = -1;
        int position = -1;
        Grid().GetEditCell(row, position);
        return std::to_string(row) + "," + std::to_string(position);
    }

    EditLog log;
    std::deque<FakeRowData> rows; // stable addresses
    LoggingEditor editor{log};
    LoggingOwner owner{log};
};

} // namespace qn::test
