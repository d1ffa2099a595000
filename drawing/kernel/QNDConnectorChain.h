#pragma once
// The connectors that hear a drawing as one of their ends, chained through themselves: the
// drawing keeps the first, each connector keeps, per end, the drawing it is chained at and
// the next connector there. A chart's bar so needs no listener set for its links and a link
// none for its two ends (a block on each side of every link end otherwise).
//
// Who keeps one: drawings of which a chart holds thousands (CQNDActiveZone::ConnectorChain).
// The chain stands in for their listener set while that set is empty: a connector joining
// such a drawing is chained, and any other listener joining moves the chained connectors into
// the set first, in their order. The two are never both in use, so the listeners read in the
// order they joined (the stored form) stay in that order. Chained connectors are told after
// an owner heard straight, in address order, as the set's listeners are.
//
// The chain holds places: a connector's address with the end it is chained by in its lowest
// bit. A connector chained at two drawings (its start and its end) sits in both chains; one
// whose start is its end is chained once.

#include <cstddef>
#include <cstdint>

class CQNDActiveZone;
class CQNDConnector;
class CQNListener;

class CQNDConnectorChain {
public:
    using Place = std::uintptr_t;

    CQNDConnectorChain() = default;
    CQNDConnectorChain(const CQNDConnectorChain&) = delete;
    CQNDConnectorChain& operator=(const CQNDConnectorChain&) = delete;
    // The connectors still chained forget the drawing (it is going).
    ~CQNDConnectorChain();

    bool empty() const { return m_first == 0; }
    std::size_t size() const;
    Place First() const { return m_first; }
    static Place Next(Place place);
    static CQNListener* ListenerAt(Place place);

    bool Contains(const CQNListener* listener) const;
    // Chained last, at the drawing that keeps this chain, by an end it is chained by nowhere
    // else. False, and nothing changed, when it is chained here already or by both ends.
    bool Append(CQNDConnector& connector, CQNDActiveZone& at);
    // False when it was not chained here.
    bool Remove(const CQNListener* listener);

private:
    Place m_first = 0;
};
