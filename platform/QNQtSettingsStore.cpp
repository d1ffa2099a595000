/*
 * Keeps typed settings in a QSettings INI file. A key path becomes a group of escaped names joined
 * by "/", and a value becomes text whose tag tells its type when it is read back. CreateKey only
 * notes the groups in m_created; SettleMarkers later writes or removes the markers of empty keys,
 * and it runs before the file is synced in Flush and again in the destructor. Methods that enter a
 * group leave it before returning, because the current group is state of the shared QSettings and
 * would prefix later lookups.
 */
#include "platform/QNQtSettingsStore.h"

#include "framework/QNAppProperty.h"
#include "kernel/QNNumber.h"
#include "platform/QNQtText.h"

#include <QSettings>
#include <QStringList>

namespace {

// Escape follows a "%" only with 25, 2F or 5C, so neither of these two can be the escaped form of
// a real name.
const QString kEmptyName = QStringLiteral("%-");
const QString kKeyMarker = QStringLiteral("%+");

QString Escape(std::u16string_view name)
{
    if (name.empty())
        return kEmptyName;
    QString out;
    out.reserve(static_cast<qsizetype>(name.size()));
    for (char16_t c : name) {
        switch (c) {
        case u'%': out += QLatin1String("%25"); break;
        case u'/': out += QLatin1String("%2F"); break;
        case u'\\': out += QLatin1String("%5C"); break;
        default: out += QChar(c); break;
        }
    }
    return out;
}

std::u16string Unescape(const QString& name)
{
    if (name == kEmptyName)
        return {};
    std::u16string out;
    out.reserve(static_cast<size_t>(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        // One pass from the left undoes each escape once: "%252F" becomes "%2F", not "/". The step
        // of 2 and the loop's own increment together skip the three characters.
        const QStringView rest = QStringView(name).mid(i);
        if (rest.startsWith(QLatin1String("%25"))) {
            out += u'%';
            i += 2;
        } else if (rest.startsWith(QLatin1String("%2F"))) {
            out += u'/';
            i += 2;
        } else if (rest.startsWith(QLatin1String("%5C"))) {
            out += u'\\';
            i += 2;
        } else {
            out += name[i].unicode();
        }
    }
    return out;
}

// An empty path gives an empty group, which stands for the root.
QString GroupOf(const QNSettingsPath& key)
{
    QString group;
    for (const auto& name : key) {
        if (!group.isEmpty())
            group += u'/';
        group += Escape(name);
    }
    return group;
}

QString KeyOf(const QNSettingsPath& key, std::u16string_view name)
{
    // At the root the name stands alone, without a leading "/".
    const QString group = GroupOf(key);
    return group.isEmpty() ? Escape(name) : group + u'/' + Escape(name);
}

QString Encode(const QNSettingValue& value)
{
    switch (SettingTypeOf(value)) {
    case EQNSettingType::Dword:
        return QStringLiteral("dword:") + QString::number(std::get<uint32_t>(value));
    case EQNSettingType::String:
        return QStringLiteral("sz:") + FromU16(std::get<std::u16string>(value));
    case EQNSettingType::Binary: {
        const auto& bytes = std::get<std::vector<uint8_t>>(value);
        const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        return QStringLiteral("binary:") + QString::fromLatin1(raw.toHex());
    }
    }
    return {};
}

// QByteArray::fromHex skips characters that are not hex digits, so damaged text has to be caught
// here. An empty text passes and gives an empty binary value.
bool IsHex(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return text.size() % 2 == 0;
}

// Tagged text back to its type; anything else (a value edited by hand) is text.
QNSettingValue Decode(const QString& text)
{
    const QStringView view(text);
    // Only the first tag is taken off, so the string "dword:8", stored as "sz:dword:8", comes back
    // as a string.
    if (view.startsWith(QLatin1String("sz:")))
        return ToU16(view.mid(3));
    if (view.startsWith(QLatin1String("dword:"))) {
        // When no number can be parsed, control falls to the last return and the whole text, tag
        // included, is the value.
        if (const auto number = qn::ParseUInt32(view.mid(6).toLatin1().toStdString()))
            return *number;
    } else if (view.startsWith(QLatin1String("binary:")) && IsHex(view.mid(7))) {
        const QByteArray bytes = QByteArray::fromHex(view.mid(7).toLatin1());
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    return ToU16(view);
}

} // namespace

CQNQtSettingsStore::CQNQtSettingsStore(const std::u16string& maker, const std::u16string& product)
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, FromU16(maker),
                                             FromU16(product)))
{
}

CQNQtSettingsStore::~CQNQtSettingsStore()
{
    // QSettings writes the file as it goes.
    SettleMarkers();
}

void CQNQtSettingsStore::SettleMarkers()
{
    if (!m_settings->isWritable())
        return;
    // The groups stay in m_created, so a key marked by one call is looked at again by the next and
    // loses its marker once it holds something.
    for (const QString& group : m_created) {
        m_settings->beginGroup(group);
        // The marker itself must not count as content; otherwise a second call would remove it
        // from a key that is still empty.
        const bool empty = m_settings->childGroups().isEmpty() &&
                           (m_settings->childKeys() == QStringList{kKeyMarker} || m_settings->childKeys().isEmpty());
        m_settings->endGroup();
        const QString marker = group + u'/' + kKeyMarker;
        if (empty && !m_settings->contains(marker))
            m_settings->setValue(marker, QString());
        else if (!empty && m_settings->contains(marker))
            m_settings->remove(marker);
    }
}

QString CQNQtSettingsStore::FileName() const
{
    return m_settings->fileName();
}

bool CQNQtSettingsStore::HasKey(const QNSettingsPath& key)
{
    if (key.empty())
        return true;
    // Keys created here or marked empty: one lookup instead of listing the parent.
    const QString group = GroupOf(key);
    // A key that was just created may not be in the file yet, so the parent's listing alone would
    // miss it.
    if (m_created.contains(group) || m_settings->contains(group + u'/' + kKeyMarker))
        return true;
    // beginGroup never fails, so existence is asked of the parent.
    const QNSettingsPath parent(key.begin(), key.end() - 1);
    m_settings->beginGroup(GroupOf(parent));
    // childGroups returns names as stored, so the wanted name is compared in its escaped form.
    const bool found = m_settings->childGroups().contains(Escape(key.back()));
    m_settings->endGroup();
    return found;
}

bool CQNQtSettingsStore::CreateKey(const QNSettingsPath& key)
{
    if (!m_settings->isWritable())
        return false;
    // Every level is remembered; the file gets a marker only for a key left empty.
    QNSettingsPath path;
    // Creating a, b, c notes "a", "a/b" and "a/b/c", so HasKey finds the parents too. The root
    // adds nothing and succeeds.
    for (const auto& name : key) {
        path.push_back(name);
        m_created.insert(GroupOf(path));
    }
    return true;
}

std::optional<QNSettingValue> CQNQtSettingsStore::ReadValue(const QNSettingsPath& key, std::u16string_view name)
{
    const QVariant value = m_settings->value(KeyOf(key, name));
    if (!value.isValid())
        return std::nullopt;
    // QSettings picks the type from the text in the file. A byte array carries no tag of this
    // store and is returned as it is, without Decode.
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    case QMetaType::QStringList:
        // An unquoted comma in a hand-edited value splits it into a list.
        return Decode(value.toStringList().join(u','));
    default:
        return Decode(value.toString());
    }
}

bool CQNQtSettingsStore::WriteValue(const QNSettingsPath& key, std::u16string_view name, const QNSettingValue& value)
{
    m_settings->setValue(KeyOf(key, name), Encode(value));
    // Tells only whether the file can be written; errors of the write itself show up in Flush.
    return m_settings->isWritable();
}

bool CQNQtSettingsStore::ValueNames(const QNSettingsPath& key, std::vector<std::u16string>& names)
{
    if (!HasKey(key))
        return false;
    m_settings->beginGroup(GroupOf(key));
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    // Names are added to what the caller's list already holds. The marker is kept from the caller,
    // and "%-" comes back as the empty name.
    for (const QString& name : keys)
        if (name != kKeyMarker)
            names.push_back(Unescape(name));
    return true;
}

bool CQNQtSettingsStore::KeyNames(const QNSettingsPath& key, std::vector<std::u16string>& names)
{
    if (!HasKey(key))
        return false;
    m_settings->beginGroup(GroupOf(key));
    const QStringList groups = m_settings->childGroups();
    m_settings->endGroup();
    for (const QString& name : groups)
        names.push_back(Unescape(name));
    return true;
}

bool CQNQtSettingsStore::Flush()
{
    // Has to come before sync, so that the markers are part of what is written.
    SettleMarkers();
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void InstallQtSettingsStore()
{
    // Each call of the factory makes a store of its own, with its own record of created keys.
    SetSettingsStoreFactory([](const std::u16string& appKey) -> std::unique_ptr<IQNSettingsStore> {
        return std::make_unique<CQNQtSettingsStore>(u"Tessmark", appKey);
    });
}
