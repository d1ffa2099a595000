#pragma once
// A time-of-day edit: shows a time as "HH:MM" and reads back what the user typed by the rule
// of GTParseTimeOfDay ("7.30", "7 : 30" and "7:5" read; "24:00", "7:60", "730" do not).

#include <QLineEdit>

class CGTTimeEdit : public QLineEdit {
public:
    explicit CGTTimeEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    // x: a date whose fraction is the time of day.
    void SetTime(double x);
    // Reads the text; on success keeps the time and answers true, else keeps the last one.
    bool ParseTime();
    // The time read, or 0 when the text does not read.
    double GetTime();
    void Clear();

private:
    double m_value = 0.0;
};
