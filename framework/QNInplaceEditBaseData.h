#pragma once
// Base of every row object that in-place editors edit: the owner binds one to each grid row
// (CQNGridControlRow::SetDataObject), the grid hands it to the editor of the cell being
// edited, and the editor tests its class before it reads or writes it. The grid never owns
// one and never looks inside.

class CQNInplaceEditBaseData {
public:
    CQNInplaceEditBaseData() = default;
    virtual ~CQNInplaceEditBaseData() = default;
    CQNInplaceEditBaseData(const CQNInplaceEditBaseData&) = default;
    CQNInplaceEditBaseData& operator=(const CQNInplaceEditBaseData&) = default;
};
