#pragma once
// Input the way a user gives it, for the dialog tests: typing over an edit's text, stepping a
// closed combo box with the arrow keys (each step is a choice the dialog hears) and clicking
// a sheet's tabs.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

// Focus, select all, type; then the focus moves on so that the edit commits its text.
inline void TypeOver(QLineEdit& edit, const QString& text, QWidget* next = nullptr)
{
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
    if (next)
        next->setFocus();
}

// Arrow keys towards the item until it is current or the box stops moving (a refused step
// snaps back). Answers the index reached.
inline int StepTo(QComboBox& list, int index)
{
    list.setFocus();
    for (int guard = 0; guard < list.count() && list.currentIndex() != index; ++guard) {
        const int before = list.currentIndex();
        QTest::keyClick(&list, index > before ? Qt::Key_Down : Qt::Key_Up);
        if (list.currentIndex() == before)
            break;
    }
    return list.currentIndex();
}

template <class T = QWidget>
T& Child(QWidget& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return *child;
}

// A click on the tab of a tabbed sheet; the page is made and filled from the event loop.
inline void ClickTab(QWidget& sheet, int index)
{
    QTabBar* bar = sheet.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(bar->currentIndex(), index);
    QApplication::processEvents();
}
