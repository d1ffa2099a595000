#pragma once
// The owner's face through which a grid sorts and filters its rows. The owner's controller
// implements it and hands it to the grid (SetRowsComparator); the grid does not own it.
// Answers of Compare: 2 a comes before b, 1 it does not, 0 let the grid compare the cell
// texts; any other answer counts as "not before".

class CQNGridControlRow;

class CQNRowsComparator {
public:
    virtual ~CQNRowsComparator() = default;
    virtual int Compare(CQNGridControlRow* /*a*/, CQNGridControlRow* /*b*/, int /*column*/) { return 0; }
    virtual bool IsSortable(int /*column*/) { return false; }
    virtual bool IsFilterActive() { return false; }
    // The grid passes its sort column; a comparator that rejects a row calls the grid's
    // SetRowsFiltered.
    virtual bool IsRowShown(CQNGridControlRow* /*row*/, int /*column*/) { return false; }
};
