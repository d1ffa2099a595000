#pragma once
// The Caps, Num and Scroll Lock state behind the status bar's indicators.
//
// On X11 the state comes from the server's keyboard extension: the named indicators are read
// once, then followed through the indicator notifications the server sends on the
// application's own connection, so a lock pressed in another program shows as soon as it
// changes. Where the platform cannot tell (offscreen, Wayland, a server without the
// extension) IsKnown is false: the indicators stay blank rather than show a state nobody read.
//
//     CWQNLockKeys keys;
//     keys.SetChangeHandler([&] { capsLabel->setText(keys.IsOn(EQNLockKey::Caps) ? "CAP" : ""); });

#include <QAbstractNativeEventFilter>

#include <array>
#include <cstdint>
#include <functional>

enum class EQNLockKey { Caps = 0, Num = 1, Scroll = 2 };

class CWQNLockKeys final : public QAbstractNativeEventFilter {
public:
    CWQNLockKeys();
    ~CWQNLockKeys() override;
    CWQNLockKeys(const CWQNLockKeys&) = delete;
    CWQNLockKeys& operator=(const CWQNLockKeys&) = delete;

    // Whether the platform told the state of this key.
    bool IsKnown(EQNLockKey key) const { return m_keys[Index(key)].known; }
    bool IsOn(EQNLockKey key) const { return m_keys[Index(key)].known && m_keys[Index(key)].on; }
    // Called after a known key changed.
    void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    // Reads the state again from the server.
    void Refresh();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Key {
        bool known = false;
        bool on = false;
        int indicator = -1; // bit of the server's indicator state
    };
    static size_t Index(EQNLockKey key) { return static_cast<size_t>(key); }

    std::array<Key, 3> m_keys;
    void* m_connection = nullptr; // the application's X connection; null when not on X11
    int m_firstEvent = -1;        // the keyboard extension's first event code
    bool m_filtering = false;
    std::function<void()> m_changed;
};
