#include "dialogs/common/GTPropertySheet.h"

#include "appdata/NBDialogController.h"
#include "dialogs/common/GTPropertyPage.h"
#include "platform/WQNDialogRunner.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The tabbed sheet's window: Enter is OK even when a page made another button the default.
// A push button with the focus still takes its own Enter first.
class CGTSheetWindow final : public CGTDialogWindow {
public:
    CGTSheetWindow(CGTPropertySheet& sheet, QWidget* parent) : CGTDialogWindow(parent), m_sheet(sheet) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            m_sheet.PressButton(GTIdOk);
            return;
        }
        CGTDialogWindow::keyPressEvent(event);
    }

private:
    CGTPropertySheet& m_sheet;
};

class CGTWizardWindow final : public QWizard {
public:
    CGTWizardWindow(CGTPropertySheet& sheet, QWidget* parent) : QWizard(parent), m_sheet(sheet)
    {
        setModal(true);
        setWizardStyle(QWizard::ClassicStyle);
    }

    // Finish.
    void accept() override { m_sheet.PressButton(CGTPropertySheet::kIdFinish); }
    // Escape, Cancel and the close button: never Qt's Rejected, which a sheet reads as accepted.
    void reject() override { done(GTIdCancel); }

private:
    CGTPropertySheet& m_sheet;
};

// Holds one page in the wizard. QWizard initialises a page on every Next; the page's window
// is made and filled only the first time in a showing, so what the user typed survives Back
// and Next.
class CGTWizardPageHost final : public QWizardPage {
public:
    using Activate = std::function<void(CGTPropertyPage&, QWidget& host)>;
    CGTWizardPageHost(CGTPropertyPage& page, Activate activate)
        : m_page(page), m_activate(std::move(activate))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void initializePage() override { m_activate(m_page, *this); }
    // Back keeps the page as it is.
    void cleanupPage() override {}
    int nextId() const override { return m_page.GetWizardPosition() == GTWizardLast ? -1 : QWizardPage::nextId(); }

private:
    CGTPropertyPage& m_page;
    Activate m_activate;
};

} // namespace

CGTPropertySheet::CGTPropertySheet(QString caption, int startPage) : m_caption(std::move(caption)), m_startPage(startPage)
{
}

CGTPropertySheet::~CGTPropertySheet()
{
    for (CGTPropertyPage* page : m_pages)
        page->m_sheet = nullptr;
}

void CGTPropertySheet::AddPage(CGTPropertyPage* page)
{
    if (!page || page->m_sheet)
        return;
    page->m_sheet = this;
    m_pages.push_back(page);
}

void CGTPropertySheet::RemovePage(CGTPropertyPage* page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    m_pages.erase(it);
    page->m_sheet = nullptr;
}

CGTPropertyPage* CGTPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CGTPropertySheet::GetPageIndex(const CGTPropertyPage* page) const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

int CGTPropertySheet::DoModal()
{
    PreparePages();
    for (CGTPropertyPage* page : m_pages)
        page->m_modified = false;
    const int code = m_wizard ? RunWizard() : RunTabbed();
    return code != GTIdCancel ? 1 : 0;
}

int CGTPropertySheet::RunTabbed()
{
    const auto window = std::make_unique<CGTSheetWindow>(*this, CGTDialogWindow::ParentForNewDialog());
    window->setWindowTitle(m_caption);
    auto* layout = new QVBoxLayout(window.get());
    m_tabs = new QTabWidget(window.get());
    layout->addWidget(m_tabs);
    for (CGTPropertyPage* page : m_pages) {
        // The page's own window is made inside this host on its first activation.
        auto* host = new QWidget;
        auto* hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        m_tabs->addTab(host, page->GetCaption());
    }
    auto* buttons = new QDialogButtonBox(window.get());
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_applyNow = m_hasApplyNow ? buttons->addButton(QDialogButtonBox::Apply) : nullptr;
    layout->addWidget(buttons);
    m_ok->setDefault(true);
    QObject::connect(m_ok, &QPushButton::clicked, window.get(), [this] { PressButton(GTIdOk); });
    QObject::connect(cancel, &QPushButton::clicked, window.get(), [this] { EndDialog(GTIdCancel); });
    if (m_applyNow)
        QObject::connect(m_applyNow, &QPushButton::clicked, window.get(), [this] { PressButton(kIdApplyNow); });
    m_window = window.get();
    UpdateApplyNow();
    OnInitSheet(*window, *buttons);

    if (!m_pages.empty()) {
        const int start = std::clamp(m_startPage, 0, GetPageCount() - 1);
        MeasurePages(start);
        m_tabs->setCurrentIndex(start);
        ActivateTab(start);
    }
    QObject::connect(m_tabs, &QTabWidget::currentChanged, window.get(), [this](int index) { ActivateTab(index); });

    const int code = RunDialog(*window);
    m_window = nullptr;
    m_tabs = nullptr;
    m_ok = nullptr;
    m_applyNow = nullptr;
    return code;
}

int CGTPropertySheet::RunWizard()
{
    const auto window = std::make_unique<CGTWizardWindow>(*this, CGTDialogWindow::ParentForNewDialog());
    window->setWindowTitle(m_caption);
    const auto activate = [](CGTPropertyPage& page, QWidget& host) {
        page.CreatePageWindow(host);
        page.OnSetActive();
    };
    for (int i = 0; i < GetPageCount(); ++i)
        window->setPage(i, new CGTWizardPageHost(*m_pages[size_t(i)], activate));
    if (!m_pages.empty())
        window->setStartId(std::clamp(m_startPage, 0, GetPageCount() - 1));
    m_wizardWindow = window.get();
    m_window = window.get();

    const int code = RunDialog(*window);
    m_window = nullptr;
    m_wizardWindow = nullptr;
    return code;
}

void CGTPropertySheet::ActivateTab(int index)
{
    CGTPropertyPage* page = GetPage(index);
    if (!page || !m_tabs)
        return;
    page->CreatePageWindow(*m_tabs->widget(index));
    page->OnSetActive();
    FitLargestPage();
}

// Pages are made for good when first shown; each is built and filled once before, in turn, so
// that the sheet opens at the size of its largest page whichever page it opens on.
void CGTPropertySheet::MeasurePages(int start)
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (i == start)
            continue;
        m_pages[size_t(i)]->MeasurePageWindow(*m_tabs->widget(i), [this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (QLayout* layout = m_window->layout())
                layout->activate();
            m_largest = m_largest.expandedTo(m_window->sizeHint());
        });
    }
}

// The sheet grows to every page it shows and opens next time at the largest size it has
// needed.
void CGTPropertySheet::FitLargestPage()
{
    if (!m_window)
        return;
    // The new page's controls ask their layouts for room by posted requests: settle them first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* layout = m_window->layout())
        layout->activate();
    // An unshown window reports a default size of its own, not one anybody asked for.
    const QSize now = m_window->isVisible() ? m_window->size() : QSize(0, 0);
    m_largest = m_largest.expandedTo(m_window->sizeHint()).expandedTo(now);
    if (m_largest != now)
        m_window->resize(m_largest);
}

void CGTPropertySheet::ApplyPages()
{
    CNBDialogController* controller = GetController();
    if (!controller)
        return;
    controller->BeginApply();
    for (CGTPropertyPage* page : m_pages) {
        if (page->GetWindow())
            page->SavePage(controller->GetDlgData());
    }
    controller->Apply();
    controller->EndApply();
}

bool CGTPropertySheet::ApplyAndCheckPages()
{
    ApplyPages();
    for (CGTPropertyPage* page : m_pages) {
        if (page->GetWindow() && !page->OnApply())
            return false;
    }
    for (CGTPropertyPage* page : m_pages)
        page->m_modified = false;
    UpdateApplyNow();
    return true;
}

void CGTPropertySheet::PressButton(int id)
{
    if (!m_window)
        return;
    if (id == kIdApplyNow && !(m_applyNow && m_applyNow->isEnabled()))
        return;
    if (id != GTIdOk && id != kIdApplyNow && id != kIdFinish)
        return;
    if (!ApplyAndCheckPages() || id == kIdApplyNow)
        return;
    m_window->done(GTIdOk);
}

void CGTPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return;
    if (m_tabs) {
        m_tabs->setCurrentIndex(index);
    } else if (m_wizardWindow) {
        // A wizard moves only along its pages.
        while (m_wizardWindow->currentId() > index && m_wizardWindow->visitedIds().size() > 1)
            m_wizardWindow->back();
        while (m_wizardWindow->currentId() < index && m_wizardWindow->currentId() >= 0) {
            const int before = m_wizardWindow->currentId();
            m_wizardWindow->next();
            if (m_wizardWindow->currentId() == before)
                break;
        }
    } else {
        m_startPage = index;
    }
}

void CGTPropertySheet::SetActivePage(CGTPropertyPage* page)
{
    SetActivePage(GetPageIndex(page));
}

int CGTPropertySheet::GetActiveIndex() const
{
    if (m_tabs)
        return m_tabs->currentIndex();
    if (m_wizardWindow)
        return m_wizardWindow->currentId();
    return m_startPage;
}

void CGTPropertySheet::EndDialog(int code)
{
    if (m_window)
        m_window->done(code);
}

QDialog* CGTPropertySheet::GetWindow() const
{
    return m_window;
}

void CGTPropertySheet::FillControls(CNBDlgData*)
{
    for (CGTPropertyPage* page : m_pages) {
        if (page->GetWindow())
            page->FillPage();
    }
}

void CGTPropertySheet::UpdateApplyNow()
{
    if (!m_applyNow)
        return;
    m_applyNow->setEnabled(std::any_of(m_pages.begin(), m_pages.end(), [](const CGTPropertyPage* p) { return p->IsModified(); }));
}
