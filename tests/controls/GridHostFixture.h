#pragma once
// A grid attached to a host window (offscreen), an owner that logs the grid's notifications
// and answers the questions it is told to, and helpers that send real Qt mouse events to the
// host's client area.
#include "GridFixture.h"

#include "controls/grid/QNGridControlStateManager.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qn::test {

// Logs every grid notification as "code:object" and answers by code.
class GridOwner : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        if (!n->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage)))
            return false;
        auto* m = static_cast<CQNGridNotificationMessage*>(n);
        const int code = static_cast<int>(m->GetNotifyCode());
        codes.push_back(code);
        objects.push_back(m->GetObject());
        if (code == static_cast<int>(GridNotifyCode::RowDropQuery) || code == static_cast<int>(GridNotifyCode::RowsDropped))
            drops.push_back(*m->GetRecord<CQNGridRowDrop>());
        const auto answer = answers.find(code);
        if (answer != answers.end())
            m->SetValue(answer->second);
        return false;
    }
    int Count(GridNotifyCode code) const
    {
        return static_cast<int>(std::count(codes.begin(), codes.end(), static_cast<int>(code)));
    }
    // The object of the last notification of the code; -999 when none came.
    std::intptr_t LastObject(GridNotifyCode code) const
    {
        for (std::size_t i = codes.size(); i-- > 0;)
            if (codes[i] == static_cast<int>(code))
                return objects[i];
        return -999;
    }
    void Clear()
    {
        codes.clear();
        objects.clear();
        drops.clear();
    }
    std::vector<int> codes;
    std::vector<std::intptr_t> objects;
    std::vector<CQNGridRowDrop> drops;
    std::map<int, std::intptr_t> answers;
};

class AllSortable : public CQNRowsComparator {
public:
    bool IsSortable(int) override { return true; }
};

// Layout after ResetLayout: header row, one fixed column "C0" (50) and columns 51, 52, 53
// wide; rows "A", "B", "C", "D" under the root (tree column 1), 20 high.
struct HostedGrid : GridFixture {
    explicit HostedGrid(int rows = 4)
    {
        Grid().ResetLayout();
        Grid().BeginUpdate();
        Grid().ShowHeader(true);
        Grid().SetFixedColumnCount(1);
        for (int i = 0; i < 4; ++i)
            Grid().GetColumn(Grid().AddColumn(50.0 + i, u"C" + Utf16Number(i)))->SetResizable(true);
        Grid().SetTreeColumn(1);
        for (int r = 0; r < rows; ++r) {
            CQNGridControlNode* node = Grid().InsertNode(&Root(), -1);
            nodes.push_back(node);
            static_cast<CQNGridControlCell*>(node->GetRow()->GetChild(1))->SetText(Name(r));
        }
        Grid().EndUpdate();
        window.resize(420, 260);
        window.show();
        QApplication::processEvents();
        window.GetView()->AddListener(&Grid().GetFrameworkView());
        Grid().AddListener(&owner);
        CQNGridControlCustom::SetAnchorCell(-1, -1);
    }
    ~HostedGrid() { window.GetView()->RemoveListener(&Grid().GetFrameworkView()); }

    static std::u16string Name(int r)
    {
        std::u16string name;
        do {
            name.insert(name.begin(), static_cast<char16_t>(u'A' + r % 26));
            r /= 26;
        } while (r > 0);
        return name;
    }

    // The cell's rectangle in view units (layout row, display position).
    CQNRect Cell(int row, int position)
    {
        CQNRect rect;
        EXPECT_TRUE(Grid().GetCellRect(row, position, rect)) << row << "," << position;
        return rect;
    }

    // Real Qt events on the client area; points in view units (the host may be scrolled).
    void Send(QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const CQNPoint scroll = window.GetView()->GetScrollPosition();
        const QPointF p(x - scroll.x, y - scroll.y);
        QWidget* client = window.viewport();
        QMouseEvent e(type, p, client->mapToGlobal(p), button, buttons, mods);
        QApplication::sendEvent(client, &e);
    }
    void Move(double x, double y, bool down = false)
    {
        Send(QEvent::MouseMove, x, y, Qt::NoButton, down ? Qt::LeftButton : Qt::NoButton);
    }
    void Press(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void Release(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, mods);
    }
    void Click(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Move(x, y);
        Press(x, y, mods);
        Release(x, y, mods);
    }
    // Hover, press, drag through the points with the button down, release at the last one.
    void Drag(double x0, double y0, std::initializer_list<CQNPoint> path)
    {
        Move(x0, y0);
        Press(x0, y0);
        CQNPoint last(x0, y0);
        for (const CQNPoint& p : path) {
            Move(p.x, p.y, true);
            last = p;
        }
        Release(last.x, last.y);
    }
    int State() { return Grid().GetStateManager().GetCurrentStateId(); }
    // Texts of the tree column of the rows under the root, in tree order.
    std::string RootOrder()
    {
        std::string out;
        for (int i = 0; i < Root().GetChildCount(); ++i) {
            const std::u16string t =
                static_cast<CQNGridControlCell*>(Root().GetChildNode(i)->GetRow()->GetChild(1))->GetText();
            out += std::string(t.begin(), t.end());
        }
        return out;
    }

    CWQNViewWin window;
    GridOwner owner;
    std::vector<CQNGridControlNode*> nodes;
};

} // namespace qn::test
