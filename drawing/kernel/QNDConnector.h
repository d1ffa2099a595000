#pragma once
// A drawing that joins two others: the start and the end drawing. The ends live in the
// snapshot record, so connecting is undone and stored with the connector; the connector
// listens to both ends, so their inner messages (moves, resizes, turns, visibility, deletion)
// reach its OnNotify, where a derived connector (the application's link) re-routes itself.
//
// The class is abstract: DrawContent stays pure and no factory makes it. A derived class
// registers its own.
//
// Listening follows the record: SetStart/SetEnd/Connect move it, SetStartDrawing and
// SetEndDrawing only write the reference, and an undo or redo leaves the drawings it hears
// (other than its owner and its children) that the restored record does not name and joins
// the ends of the record it restored. A load re-attaches listeners
// through the ends' stored listener lists (ReattachListeners). An end that keeps a connector
// chain (QNDConnectorChain.h) holds the connector there instead of in its listener set.

#include "drawing/kernel/QNDConnectorChain.h"
#include "drawing/kernel/QNDDrawing.h"

struct CQNDConnectorFields {
    CQNObjectRefT<CQNDDrawing> start;
    CQNObjectRefT<CQNDDrawing> end;
    bool operator==(const CQNDConnectorFields&) const = default;
};
using CQNDConnectorProp = TQNPropT<CQNDDrawingProp, CQNDConnectorFields>;

class CQNDConnector : public CQNDDrawing {
public:
    QN_RTTI_CLASS(CQNDConnector)
    using Prop = CQNDConnectorProp;
    using CQNDDrawing::CQNDDrawing;
    ~CQNDConnector() override;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    const CQNDDrawingStorageFields* ReadStorage() const override { return ReadStateT<Prop>(); }
    CQNDDrawingStorageFields* WriteStorage() override
    {
        NoteChildrenWritten();
        return GetStateT<Prop>();
    }

    // The drawing part, then the start's and the end's id (-1 for none or one not filed).
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;
    // Undo and redo: listening follows the restored ends.
    void OnStateRestored(std::int32_t kind) override;

    // The other connector's run-time fields (live geometry, highlight, live-copy, visibility
    // override, selected flag, line width), then its ends; repaints.
    virtual void Assign(const CQNDConnector& other);
    using CQNDActiveZone::Assign;
    // SetStart, then SetEnd, in one bracket.
    virtual void Connect(CQNDDrawing* start, CQNDDrawing* end);
    // Leaves the old end's broadcaster, writes the reference (null and -1 for none) and
    // joins the new end's broadcaster. The same drawing again re-attaches, changing nothing.
    virtual void SetStart(CQNDDrawing* drawing);
    virtual void SetEnd(CQNDDrawing* drawing);
    // Only write the reference: no listening, no re-routing (a derived link does its own).
    virtual void SetStartDrawing(CQNDDrawing* drawing);
    virtual void SetEndDrawing(CQNDDrawing* drawing);
    virtual CQNDDrawing* GetStart() const;
    virtual CQNDDrawing* GetEnd() const;
    // The clone copies the ends too.
    void CopyProperties(const CQNDDrawing& source) override;

protected:
    const Prop* ReadC() const { return ReadStateT<Prop>(); }
    Prop* WriteC() { return GetStateT<Prop>(); }

private:
    friend class CQNDConnectorChain;
    // Per end, where the connector is chained (null: nowhere) and the next place there.
    struct SChained {
        CQNDActiveZone* at = nullptr;
        CQNDConnectorChain::Place next = 0;
    };
    SChained m_chained[2];

    void WriteEnd(bool start, CQNDDrawing* drawing);
    // Leaves the drawings it hears that the record no longer names as ends, joins the
    // record's ends. What it hears is its memory of the ends it had: no copy of them is
    // kept in each of thousands of links.
    void SyncListening();
};
