#include "app/GTFramePlacement.h"

#include "framework/QNPreferencesArch.h"
#include "platform/WQNMdiTabClient.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr std::u16string_view kSettings = u"Settings";
constexpr int kFields = 11;
constexpr qsizetype kRecordBytes = kFields * 4;
constexpr std::int32_t kShowNormal = 1;
constexpr std::int32_t kShowMaximised = 3;
// Larger than any screen: a record beyond it is not one this program wrote.
constexpr int kMaxCoordinate = 1 << 20;

} // namespace

QByteArray SGTFramePlacement::ToRecord() const
{
    const std::array<std::int32_t, kFields> fields = {
        std::int32_t(kRecordBytes), 0, maximised ? kShowMaximised : kShowNormal, -1, -1, -1, -1,
        normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
    QByteArray record(kRecordBytes, '\0');
    for (int i = 0; i < kFields; ++i)
        qToLittleEndian(fields[i], record.data() + 4 * i);
    return record;
}

std::optional<SGTFramePlacement> SGTFramePlacement::FromRecord(const QByteArray& record)
{
    if (record.size() != kRecordBytes)
        return std::nullopt;
    std::array<std::int32_t, kFields> fields{};
    for (int i = 0; i < kFields; ++i)
        fields[i] = qFromLittleEndian<std::int32_t>(record.constData() + 4 * i);
    const std::int32_t show = fields[2];
    const auto [left, top, right, bottom] = std::array{fields[7], fields[8], fields[9], fields[10]};
    const auto inRange = [](std::int32_t v) { return v > -kMaxCoordinate && v < kMaxCoordinate; };
    if (fields[0] != kRecordBytes || (show != kShowNormal && show != kShowMaximised) ||
        !std::all_of(fields.begin() + 7, fields.end(), inRange) || right <= left || bottom <= top)
        return std::nullopt;
    return SGTFramePlacement{show == kShowMaximised, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))};
}

CGTFramePlacement::CGTFramePlacement(QMdiSubWindow& frame, std::u16string valueName)
    : QObject(&frame), m_frame(frame), m_valueName(std::move(valueName))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &CGTFramePlacement::Settle);
    frame.installEventFilter(this);
}

std::optional<SGTFramePlacement> CGTFramePlacement::Read(std::u16string_view valueName)
{
    CQNPreferencesArch arch(true);
    if (!arch.OpenSection(kSettings))
        return std::nullopt;
    char buffer[kRecordBytes + 1];
    const size_t size = arch.ReadBinary(valueName, buffer, sizeof buffer);
    arch.CloseSection();
    return SGTFramePlacement::FromRecord(QByteArray(buffer, qsizetype(std::min(size, sizeof buffer))));
}

void CGTFramePlacement::Apply()
{
    // In a split area the window fills its tab group.
    if (CWQNMdiTabClient::IsPlacedByGroups(m_frame))
        return;
    m_placing = true;
    Place(Read(m_valueName));
    m_placing = false;
    m_settle.stop();
    m_kept = SGTFramePlacement{m_frame.isMaximized(), m_normal};
}

void CGTFramePlacement::Place(const std::optional<SGTFramePlacement>& placement)
{
    // The area opens a window maximised while the one before is: it stays so, filling the area.
    const bool maximised = m_frame.isMaximized() || (placement && placement->maximised);
    QMdiArea* area = m_frame.mdiArea();
    const QRect visible = area ? area->viewport()->rect() : QRect();
    const QRect before = m_frame.isMaximized() || m_frame.isMinimized() ? m_normal : m_frame.geometry();
    QRect fallback = before;
    if (!visible.isEmpty()) {
        fallback = QRect(before.topLeft(), (visible.size() * 0.85).boundedTo(visible.size()));
        fallback.moveLeft(std::clamp(fallback.left(), visible.left(), visible.right() + 1 - fallback.width()));
        fallback.moveTop(std::clamp(fallback.top(), visible.top(), visible.bottom() + 1 - fallback.height()));
    }
    // A placement kept from a larger window or another screen would leave part of the window
    // out of reach.
    const bool kept = placement && visible.contains(placement->normal);
    // A window opened maximised has had no normal size yet: restored, it would shrink to its
    // first layout's. It gets the one it would have had.
    if (m_frame.isMaximized() || m_frame.isMinimized())
        m_frame.showNormal();
    m_frame.setGeometry(kept ? placement->normal : fallback);
    if (kept && !maximised)
        KeepClearOfOtherFrames(visible);
    m_normal = m_frame.geometry();
    if (maximised)
        m_frame.showMaximized();
}

// A window put on a kept placement lands exactly over one opened there before and hides it: it
// moves one title bar down and right, as a cascade does, while it stays in view.
void CGTFramePlacement::KeepClearOfOtherFrames(const QRect& visible)
{
    const int step = std::max(8, m_frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &m_frame));
    const auto covered = [&](const QPoint& at) {
        for (QMdiSubWindow* other : m_frame.mdiArea()->subWindowList())
            if (other != &m_frame && other->isVisible() && !other->isMaximized() && !other->isMinimized() &&
                other->geometry().topLeft() == at)
                return true;
        return false;
    };
    QRect placed = m_frame.geometry();
    while (covered(placed.topLeft())) {
        const QRect next = placed.translated(step, step);
        if (!visible.contains(next))
            return;
        placed = next;
    }
    m_frame.setGeometry(placed);
}

bool CGTFramePlacement::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A change made just before the window closes is still the user's.
    if (watched == &m_frame && type == QEvent::Close && m_settle.isActive()) {
        m_settle.stop();
        Settle();
    }
    if (watched == &m_frame && m_kept && !m_placing &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange))
        m_settle.start();
    return QObject::eventFilter(watched, event);
}

void CGTFramePlacement::Settle()
{
    QMdiArea* area = m_frame.mdiArea();
    if (!area || !m_frame.isVisible() || m_frame.isMinimized() || m_frame.window()->isMinimized() ||
        CWQNMdiTabClient::IsPlacedByGroups(m_frame))
        return;
    if (!m_frame.isMaximized())
        m_normal = m_frame.geometry();
    // The area maximises the window it activates and restores the one before: only the active
    // window shows what the user chose.
    if (area->activeSubWindow() != &m_frame)
        return;
    const SGTFramePlacement now{m_frame.isMaximized(), m_normal};
    if (m_kept == now)
        return;
    m_kept = now;
    const QByteArray record = now.ToRecord();
    CQNPreferencesArch arch(false);
    if (arch.OpenSection(kSettings)) {
        arch.WriteBinary(m_valueName, record.constData(), size_t(record.size()));
        arch.CloseSection();
    }
}
