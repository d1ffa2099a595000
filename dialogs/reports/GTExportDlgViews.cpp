/*
 * Builds the option windows of the outline and XML exports and carries the choices between their
 * widgets and the controller's data object. OnInitDialog makes the widgets, FillControls copies
 * the data into them, and SaveData copies the widgets' state back. Before OnInitDialog has run,
 * the other methods find null pointers and do nothing, and SaveData then answers false.
 */
#include "dialogs/reports/GTExportDlgViews.h"

#include "appdata/GTExportDlgControllers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

// Gives null when the view has no controller, when the controller has no data, and when the data
// is of another type, so callers need a single test.
template <class Data>
Data* DataOf(const CNBDialog& view)
{
    return view.GetController() ? dynamic_cast<Data*>(view.GetController()->GetDlgData()) : nullptr;
}

} // namespace

CGTDlgExportOutline::CGTDlgExportOutline() : CGTDialog(QStringLiteral("Export to Outline"), EGTModalResultKind::PlatformResult)
{
}

void CGTDlgExportOutline::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    // The radio buttons are children of the group box, which makes them exclusive among
    // themselves.
    auto* indent = new QGroupBox(QStringLiteral("Indent"), &window);
    auto* row = new QHBoxLayout(indent);
    m_tabs = new QRadioButton(QStringLiteral("Tabulation"), indent);
    m_blanks = new QRadioButton(QStringLiteral("Space"), indent);
    row->addWidget(m_tabs);
    row->addWidget(m_blanks);
    content.addWidget(indent);
    m_subprojects = new QCheckBox(QStringLiteral("Include subprojects"), &window);
    content.addWidget(m_subprojects);
}

bool CGTDlgExportOutline::SaveData()
{
    auto* data = DataOf<CGTExportOutlineDlgData>(*this);
    // The three widgets are made together, so testing one pointer stands for all of them.
    if (!data || !m_blanks)
        return false;
    data->useBlanks = m_blanks->isChecked();
    data->includeSubprojects = m_subprojects->isChecked();
    return true;
}

void CGTDlgExportOutline::EnableControls(bool on)
{
    if (!m_tabs)
        return;
    m_tabs->setEnabled(on);
    m_blanks->setEnabled(on);
    m_subprojects->setEnabled(on);
}

void CGTDlgExportOutline::FillControls(CNBDlgData* data)
{
    auto* options = dynamic_cast<CGTExportOutlineDlgData*>(data);
    if (!options || !m_tabs)
        return;
    m_tabs->setChecked(!options->useBlanks);
    // Qt ignores unchecking the checked button of an exclusive pair, so switching from tabs to
    // blanks takes effect here: checking m_blanks is what clears m_tabs.
    m_blanks->setChecked(options->useBlanks);
    m_subprojects->setChecked(options->includeSubprojects);
}

CGTDlgExportMSProjectXML::CGTDlgExportMSProjectXML()
    : CGTDialog(QStringLiteral("Export to XML"), EGTModalResultKind::PlatformResult)
{
}

void CGTDlgExportMSProjectXML::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    m_all = new QRadioButton(QStringLiteral("All Projects"), &window);
    m_named = new QRadioButton(QStringLiteral("Project named as..."), &window);
    m_projects = new QComboBox(&window);
    m_subprojects = new QCheckBox(QStringLiteral("Include subprojects"), &window);
    content.addWidget(m_all);
    content.addWidget(m_named);
    content.addWidget(m_projects);
    content.addWidget(m_subprojects);
    // The list is for the named project only.
    auto follow = [this] { m_projects->setEnabled(!m_all->isChecked()); };
    // The clicked signal comes from the user and not from setChecked, which is why FillControls
    // sets the list's state itself.
    QObject::connect(m_all, &QRadioButton::clicked, &window, follow);
    QObject::connect(m_named, &QRadioButton::clicked, &window, follow);
}

bool CGTDlgExportMSProjectXML::SaveData()
{
    auto* data = DataOf<CGTExportMSProjectXMLDlgData>(*this);
    if (!data || !m_all)
        return false;
    data->includeSubprojects = m_subprojects->isChecked();
    // Project id 0 stands for all projects, and is also saved when the named choice has no list
    // entry. With ids 4 and 7 listed and the second entry current, 7 is saved.
    data->projectId = m_named->isChecked() && m_projects->currentIndex() >= 0 ? m_projects->currentData().toInt() : 0;
    return true;
}

void CGTDlgExportMSProjectXML::EnableControls(bool on)
{
    if (!m_all)
        return;
    m_all->setEnabled(on);
    m_named->setEnabled(on);
    m_projects->setEnabled(on);
    m_subprojects->setEnabled(on);
}

void CGTDlgExportMSProjectXML::FillControls(CNBDlgData* data)
{
    auto* options = dynamic_cast<CGTExportMSProjectXMLDlgData*>(data);
    if (!options || !m_all)
        return;
    // Each showing lists the projects afresh.
    m_projects->clear();
    for (const auto& [id, name] : options->projects)
        m_projects->addItem(QString::fromStdU16String(name), id);
    // An empty list leaves nothing to name, so the choice is disabled.
    m_named->setEnabled(m_projects->count() > 0);
    m_all->setChecked(options->projectId == 0);
    m_named->setChecked(options->projectId != 0);
    m_projects->setEnabled(options->projectId != 0);
    if (m_projects->count() > 0)
        m_projects->setCurrentIndex(0);
    m_subprojects->setChecked(options->includeSubprojects);
}
