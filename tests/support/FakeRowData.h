#pragma once
// A row object as the project views and dialogs bind to grid rows: every value a typed
// in-place editor reads or writes, with each setter call written to a shared log
// ("SetDuration 5 1 0") so that tests can see it between the grid's notifications.

#include "framework/QNInplaceEditBaseData.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qn::test {

class FakeRowData : public CQNInplaceEditBaseData {
public:
    explicit FakeRowData(std::vector<std::string>* log = nullptr) : m_log(log) {}

    std::u16string GetName() const { return name; }
    void SetName(const std::u16string& value)
    {
        name = value;
        Write("SetName " + std::string(value.begin(), value.end()));
    }
    void GetDuration(double& value, int& unit) const
    {
        value = duration;
        unit = durationUnit;
    }
    void SetDuration(double value, int unit, int extra)
    {
        duration = value;
        durationUnit = unit;
        Write("SetDuration " + Number(value) + " " + std::to_string(unit) + " " + std::to_string(extra));
    }
    double GetNumber() const { return number; }
    void SetNumber(double value)
    {
        number = value;
        Write("SetNumber " + Number(value));
    }
    double GetDate() const { return date; }
    void SetDate(double value)
    {
        date = value;
        Write("SetDate " + Number(value));
    }
    int GetType() const { return type; }
    void SetType(int value)
    {
        type = value;
        Write("SetType " + std::to_string(value));
    }
    void GetCost(double& amount, int& unit, bool& rate) const
    {
        amount = cost;
        unit = costUnit;
        rate = costIsRate;
    }
    void SetCost(double amount, int unit, bool rate)
    {
        cost = amount;
        costUnit = unit;
        costIsRate = rate;
        Write("SetCost " + Number(amount) + " " + std::to_string(unit) + " " + (rate ? "rate" : "sum"));
    }
    int GetChoice() const { return choice; }
    void SetChoice(int value)
    {
        choice = value;
        Write("SetChoice " + std::to_string(value));
    }

    std::u16string name = u"Design";
    double duration = 3.0;
    int durationUnit = 2;
    double number = 40.0;
    double date = 46000.0;
    int type = 0;
    double cost = 10.0;
    int costUnit = 1;
    bool costIsRate = false;
    int choice = 0;

    // Shortest text that reads back as the value ("5", "2.5").
    static std::string Number(double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }

private:
    void Write(const std::string& entry)
    {
        if (m_log)
            m_log->push_back(entry);
    }
    std::vector<std::string>* m_log;
};

// A row object of another class: editors must leave it alone.
class OtherRowData : public CQNInplaceEditBaseData {};

} // namespace qn::test
