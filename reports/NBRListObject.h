#pragma once
// A composite that makes its own texts and tables (the root and the table cells).

#include "reports/NBRObject.h"

namespace qn {

class INBRListObject : public virtual INBRObject {
public:
    // A new table or text made through the store, inserted at pos (-1 appends).
    virtual INBRTable* AddTable(int pos = -1) = 0;
    virtual INBRText* AddText(int pos = -1) = 0;
    virtual int GetCount() const = 0;
    // Null outside 0..count-1.
    virtual INBRObject* GetAt(int index) = 0;
    // Deletes every child; answers 0.
    virtual int Clear() = 0;
};

class CNBRCompositeObjectCreator : public CNBRCompositeObject, public virtual INBRListObject {
public:
    using CNBRCompositeObject::CNBRCompositeObject;

    INBRTable* AddTable(int pos = -1) override;
    INBRText* AddText(int pos = -1) override;
    int GetCount() const override { return GetChildCount(); }
    INBRObject* GetAt(int index) override { return GetChildAt(index); }
    int Clear() override
    {
        ClearChildren();
        return 0;
    }

protected:
    // Texts and tables.
    bool Accepts(INBRObject& child) override;
};

} // namespace qn
