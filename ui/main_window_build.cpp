// Building MainWindow's controls under their form names. Texts come later from
// the catalog (applyScreenTexts); only fixed, language-free texts are set here.
#include "ui/main_window.h"

#include "catalog/message_lists.h"
#include "link/head_code.h"
#include "ui/head_code_validator.h"
#include "ui/named_controls.h"
#include "ui/number_edit.h"
#include "ui/publish_switch.h"
#include "ui/servers_switch.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavimo::ui {

namespace {

constexpr int kFieldWidth = 96;

// AdjustToContents lets each list widen to its longest item once the catalog fills it.
QComboBox* combo(QWidget* p, const char* name)
{
    auto* c = named(new QComboBox(p), name);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}
QPushButton* button(QWidget* p, const char* name) { return named(new QPushButton(p), name); }
QCheckBox* check(QWidget* p, const char* name) { return named(new QCheckBox(p), name); }
QGroupBox* group(QWidget* p, const char* name) { return named(new QGroupBox(p), name); }
// The RadioGroup takes its name and column count through its constructor rather than through
// named().
RadioGroup* radio(QWidget* p, const char* name, int columns = 1)
{
    return new RadioGroup(QString::fromLatin1(name), columns, p);
}
// Every number edit gets the same figure and the fixed kFieldWidth. Its limits and value come
// later from render.
UNumberEdit* number(QWidget* p, const char* name)
{
    auto* e = new UNumberEdit(p, QString::fromLatin1(name));
    e->setFigure(QStringLiteral("0.0000"));
    e->setFixedWidth(kFieldWidth);
    return e;
}
// A note on a settings page, shown as the catalog writes it.
QLabel* note(QWidget* p, const char* name)
{
    auto* l = label(p, name);
    // Plain text keeps any markup-like characters in the catalog text literal. The frame, margin
    // and top-left alignment suit notes that run over several lines.
    l->setTextFormat(Qt::PlainText);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMargin(6);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// label | field [| unit] rows in a grid.
void row(QGridLayout* g, int r, QWidget* label, QWidget* field, QWidget* unit = nullptr)
{
    // The label goes in column 0, the field in column 1, and the optional unit in column 2. The
    // environment page puts check boxes in the unit column.
    g->addWidget(label, r, 0);
    g->addWidget(field, r, 1);
    if (unit) g->addWidget(unit, r, 2);
}

} // namespace

void MainWindow::buildControls()
{
    // The central panel holds the top bar above a body, and the body has the settings side beside
    // the send and receive group.
    auto* central = named(new QWidget(this), "Panel1");
    setCentralWidget(central);

    auto* settingsSide = new QVBoxLayout;
    // controllerTab_ is kept as a member because the binding code renders it and listens to it.
    // Its tab texts stay empty until renderSelection sets them.
    controllerTab_ = named(new QTabBar(central), "ControlerTab");
    controllerTab_->setExpanding(false);
    controllerTab_->setDrawBase(true);
    // One tab per controller, so a tab's index is the controller id passed to selectController.
    for (int id = 0; id < settings::kControllerCount; ++id) controllerTab_->addTab(QString());
    auto* memoryRow = new QHBoxLayout;
    auto* memoryCombo = combo(central, "MNSComboB");
    // The custom context menu policy lets connectCommonFields open the memory-copy popup on a
    // right click.
    memoryCombo->setContextMenuPolicy(Qt::CustomContextMenu);
    memoryRow->addWidget(controllerTab_, 1);
    memoryRow->addSpacing(12);
    memoryRow->addWidget(label(central, "Label25"));
    memoryRow->addWidget(memoryCombo);
    settingsSide->addLayout(memoryRow);

    settingTab_ = named(new QTabWidget(central), "SettingTab");
    // The order of addTab fixes the page indices. Index 0 is the application page, which
    // initializeEditClicked returns to.
    settingTab_->addTab(buildApplicationPage(), QString());
    settingTab_->addTab(buildGeneralPage(), QString());
    settingTab_->addTab(buildEnvironmentPage(), QString());
    settingTab_->addTab(buildHeadPage(), QString());
    settingsSide->addWidget(settingTab_, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(settingsSide, 1);
    body->addWidget(buildSendReceive());

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildTopBar());
    layout->addLayout(body, 1);

    // Holders of the file dialogs' catalog settings (filter, extension).
    for (const char* n : {"OpenDialog", "SaveDialog", "TxtSaveDialog"}) named(new QObject(this), n);
    // buildMenus also creates popup_, which the context menu handlers connected later use.
    buildMenus();
}

QWidget* MainWindow::buildTopBar()
{
    auto* bar = named(new QWidget(this), "Panel2");
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        QStyle::StandardPixmap icon;
    } files[] = {{"OpenButton", QStyle::SP_DialogOpenButton},
                 {"SaveButton", QStyle::SP_DialogSaveButton},
                 {"BitBtn2", QStyle::SP_FileDialogDetailedView}};
    // The three file buttons get standard style icons. Their names match entries in
    // connectCommands' button table.
    for (const auto& f : files) {
        auto* b = named(new QToolButton(bar), f.name);
        b->setIcon(style()->standardIcon(f.icon));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        h->addWidget(b);
    }
    h->addSpacing(8);
    auto* online = button(bar, "OnlineButton");
    online->setMinimumWidth(96);
    h->addWidget(online);
    h->addWidget(button(bar, "BitBtn1"));
    h->addSpacing(12);
    h->addWidget(label(bar, "Label3"));
    auto* version = combo(bar, "VersionComboBox");
    // The single version item is fixed text, so it is set here rather than from the catalog.
    version->addItem(QStringLiteral("2.00 - 2.**"));
    version->setContextMenuPolicy(Qt::CustomContextMenu);
    h->addWidget(version);
    h->addStretch(1);

    auto* screens = group(bar, "ScreenSelect");
    auto* sh = new QHBoxLayout(screens);
    sh->setContentsMargins(6, 2, 6, 4);
    // The exclusive group keeps exactly one screen button checked. Its ids 1 to 3 are the same
    // numbers connectCommands turns into window::ScreenButton values.
    auto* exclusive = new QButtonGroup(screens);
    exclusive->setExclusive(true);
    for (int i = 1; i <= 3; ++i) {
        auto* b = new QToolButton(screens);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i));
        b->setCheckable(true);
        b->setMinimumWidth(84);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        exclusive->addButton(b, i);
        sh->addWidget(b);
    }
    // Screen 1 starts checked.
    exclusive->button(1)->setChecked(true);
    h->addWidget(screens);
    h->addWidget(button(bar, "BitBtn3"));
    return bar;
}

QWidget* MainWindow::buildSendReceive()
{
    auto* box = group(this, "GroupBox18");
    auto* v = new QVBoxLayout(box);
    // The buttons are laid out top to bottom in this order. Their names match the slots in
    // connectCommands.
    for (const char* n : {"ReciveButton", "SendButton", "InitButton", "RebootButton"}) {
        auto* b = button(box, n);
        b->setMinimumHeight(30);
        v->addWidget(b);
    }
    v->addSpacing(8);
    // Each controller's box gets its id label at first. renderChecks later replaces it with the
    // label or the none caption and sets its enabled state.
    for (int id = 0; id < settings::kControllerCount; ++id) {
        auto* c = new QCheckBox(box);
        c->setObjectName(QStringLiteral("ContCheck%1").arg(id + 1));
        c->setText(msgText(*shell::idLabel(id)));
        v->addWidget(c);
    }
    v->addStretch(1);
    box->setMinimumWidth(150);
    return box;
}

QWidget* MainWindow::buildApplicationPage()
{
    // Pages are made without a parent; QTabWidget::addTab takes them over.
    auto* page = named(new QWidget, "TabSheet1");
    auto* modeBox = group(page, "GroupBox4");
    auto* mg = new QGridLayout(modeBox);
    row(mg, 0, label(modeBox, "Label5"), combo(modeBox, "MDEComboB1"));
    auto* detection = label(modeBox, "Label8");
    auto* sense = combo(modeBox, "MDEComboB2");
    row(mg, 1, detection, sense);
    detection->setVisible(false); // the only detection mode is never chosen
    sense->setVisible(false);
    mg->setColumnStretch(2, 1);

    auto* hold = radio(page, "HLDRadioG");

    auto* trigger = group(page, "GroupBox10");
    auto* tv = new QHBoxLayout(trigger);
    // The trigger radio group is aligned to the top beside a column holding the internal and
    // cyclic boxes.
    auto* trgRadio = radio(trigger, "TRGRadioG");
    tv->addWidget(trgRadio, 0, Qt::AlignTop);
    auto* internal = group(trigger, "GroupBox11");
    auto* ig = new QGridLayout(internal);
    row(ig, 0, label(internal, "Label19"), combo(internal, "TRGComboB11"));
    row(ig, 1, label(internal, "Label18"), number(internal, "TRGNumEdit11"));
    row(ig, 2, label(internal, "Label17"), number(internal, "TRGNumEdit12"));
    // Rows 3 and 4 carry a unit label in column 2, and the earlier rows have none.
    row(ig, 3, label(internal, "Label20"), number(internal, "TRGNumEdit13"), label(internal, "Label2"));
    row(ig, 4, label(internal, "Label21"), number(internal, "TRGNumEdit14"), label(internal, "Label35"));
    auto* cyclic = group(trigger, "GroupBox12");
    auto* cg = new QGridLayout(cyclic);
    row(cg, 0, label(cyclic, "Label28"), number(cyclic, "TRGNumEdit31"), label(cyclic, "Label47"));
    // Stretching the empty column 3 keeps the cyclic row packed to the left.
    cg->setColumnStretch(3, 1);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(internal);
    boxes->addWidget(cyclic);
    boxes->addStretch(1);
    tv->addLayout(boxes, 1);

    // The compare radio group is laid out in two columns.
    auto* compare = radio(page, "CMPRadioG", 2);

    auto* left = new QVBoxLayout;
    left->addWidget(modeBox);
    left->addWidget(hold);
    left->addWidget(compare);
    left->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(trigger, 1);
    return page;
}

namespace {

// One scaling group: mode, one point, two points, inversion. `p` is "DSC"
// or "VSC"; the group and label names follow the form.
struct ScaleNames {
    // Twenty names in form order, filled by position in buildGeneralPage, so each initializer
    // there must keep this field order.
    const char *box, *mode, *onePoint, *detect1, *value1, *offset, *slope, *twoPoint, *detectHead, *valueHead,
        *pointA, *pointB, *e11, *e12, *e21, *e22, *e23, *e24, *reverse, *inversion;
};

QGroupBox* scaleGroup(QWidget* page, const ScaleNames& n)
{
    auto* box = group(page, n.box);
    auto* v = new QVBoxLayout(box);
    // The scaling mode radio group uses four columns.
    v->addWidget(radio(box, n.mode, 4));

    auto* one = group(box, n.onePoint);
    auto* og = new QGridLayout(one);
    // Row 0 holds the detection and value headers over columns 1 and 2. Row 1 holds the offset
    // label and the two edits. The slope radio group spans both rows in column 3.
    og->addWidget(label(one, n.detect1), 0, 1);
    og->addWidget(label(one, n.value1), 0, 2);
    og->addWidget(label(one, n.offset), 1, 0);
    og->addWidget(number(one, n.e11), 1, 1);
    og->addWidget(number(one, n.e12), 1, 2);
    og->addWidget(radio(one, n.slope, 2), 0, 3, 2, 1);
    v->addWidget(one);

    auto* two = group(box, n.twoPoint);
    auto* tg = new QGridLayout(two);
    // Row 0 holds the headers, and points A and B take rows 1 and 2, each with a detection edit
    // and a value edit.
    tg->addWidget(label(two, n.detectHead), 0, 1);
    tg->addWidget(label(two, n.valueHead), 0, 2);
    tg->addWidget(label(two, n.pointA), 1, 0);
    tg->addWidget(number(two, n.e21), 1, 1);
    tg->addWidget(number(two, n.e22), 1, 2);
    tg->addWidget(label(two, n.pointB), 2, 0);
    tg->addWidget(number(two, n.e23), 2, 1);
    tg->addWidget(number(two, n.e24), 2, 2);
    v->addWidget(two);

    auto* inv = new QHBoxLayout;
    inv->addWidget(label(box, n.reverse));
    inv->addWidget(combo(box, n.inversion));
    inv->addStretch(1);
    v->addLayout(inv);
    v->addStretch(1);
    return box;
}

} // namespace

QWidget* MainWindow::buildGeneralPage()
{
    auto* page = named(new QWidget, "TabSheet2");
    auto* limits = group(page, "GroupBox8");
    auto* lg = new QGridLayout(limits);
    row(lg, 0, label(limits, "Label22"), number(limits, "THRNumEdit1"));
    row(lg, 1, label(limits, "Label23"), number(limits, "THRNumEdit2"));
    auto* hysteresis = group(page, "GroupBox5");
    auto* hg = new QGridLayout(hysteresis);
    row(hg, 0, label(hysteresis, "Label15"), number(hysteresis, "HYSNumEdit"));
    auto* average = group(page, "GroupBox9");
    auto* ag = new QGridLayout(average);
    row(ag, 0, label(average, "Label14"), combo(average, "AVGComboB"));
    auto* material = group(page, "GroupBox6");
    auto* mg = new QGridLayout(material);
    row(mg, 0, label(material, "Label7"), combo(material, "MTTComboB"));

    auto* top = new QHBoxLayout;
    // The casts give the initializer list a single element type. The four boxes sit side by side,
    // aligned to the top.
    for (QWidget* w : {static_cast<QWidget*>(limits), static_cast<QWidget*>(hysteresis),
                       static_cast<QWidget*>(average), static_cast<QWidget*>(material)})
        top->addWidget(w, 0, Qt::AlignTop);
    top->addStretch(1);

    auto* scales = new QHBoxLayout;
    // The display scaling group comes first and the voltage scaling group second. For example,
    // "DSCNumEdit11" lands in the e11 field by its position.
    scales->addWidget(scaleGroup(page, {"GroupBox7", "DSCRadioG", "GroupBox1", "Label10", "Label11", "Label9", "DSCSlopeRadioG",
                                        "GroupBox2", "Label13", "Label59", "Label52", "Label57", "DSCNumEdit11",
                                        "DSCNumEdit12", "DSCNumEdit21", "DSCNumEdit22", "DSCNumEdit23", "DSCNumEdit24",
                                        "Label12", "DSCComboB11"}));
    scales->addWidget(scaleGroup(page, {"GroupBox15", "VSCRadioG", "GroupBox16", "Label32", "Label33", "Label31",
                                        "VSCSlopeRadioG", "GroupBox19", "Label41", "Label40", "Label36", "Label39",
                                        "VSCNumEdit11", "VSCNumEdit12", "VSCNumEdit21", "VSCNumEdit22", "VSCNumEdit23",
                                        "VSCNumEdit24", "Label34", "VSCComboB11"}));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(scales, 1);
    return page;
}

QWidget* MainWindow::buildEnvironmentPage()
{
    auto* page = named(new QWidget, "TabSheet3");
    auto* head = group(page, "GroupBox20");
    auto* hg = new QGridLayout(head);
    // Each row is a label, a list and a check box in column 2.
    row(hg, 0, label(head, "Label27"), combo(head, "STSComboB"), check(head, "STSCheckB"));
    auto* output = group(page, "GroupBox21");
    auto* og = new QGridLayout(output);
    row(og, 0, label(output, "Label16"), combo(output, "OUTComboB"), check(output, "OUTCheckB"));
    row(og, 1, label(output, "Label29"), combo(output, "OFDComboB"));
    auto* interference = group(page, "GroupBox13");
    auto* ig = new QGridLayout(interference);
    row(ig, 0, label(interference, "Label1"), combo(interference, "SKBComboB"), check(interference, "SKBCheckB"));
    // Stretching column 3 keeps all three grids packed to the left.
    for (QGridLayout* g : {hg, og, ig}) g->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(head);
    layout->addWidget(output);
    layout->addWidget(interference);
    layout->addWidget(note(page, "Memo1"));
    layout->addStretch(1);
    return page;
}

QWidget* MainWindow::buildHeadPage()
{
    auto* page = named(new QWidget, "TabSheet4");
    auto* codes = group(page, "GroupBox17");
    auto* cv = new QVBoxLayout(codes);
    auto* g = new QGridLayout;
    cv->addLayout(g);
    g->addWidget(label(codes, "Label30"), 0, 0);
    g->addWidget(combo(codes, "HIDComboB1"), 0, 1);
    g->addWidget(button(codes, "HIDButton01"), 0, 2);
    g->addWidget(button(codes, "HIDButton02"), 0, 3);
    const struct {
        const char *label, *edit, *send, *receive;
    } materials[] = {{"Label6", "HIDEdit1", "HIDButton11", "HIDButton12"},
                     {"Label24", "HIDEdit2", "HIDButton21", "HIDButton22"},
                     {"Label26", "HIDEdit3", "HIDButton31", "HIDButton32"}};
    // Material rows start at 1, below the header row of list and buttons, so r - 1 runs 0 to 2.
    int r = 1;
    for (const auto& m : materials) {
        g->addWidget(label(codes, m.label), r, 0);
        auto* edit = named(new QLineEdit(codes), m.edit);
        // The length is capped at link::kHeadCodeLength.
        edit->setMaxLength(link::kHeadCodeLength);
        edit->setMinimumWidth(140);
        // Upper case as typed; what the link would not send is refused.
        edit->setValidator(new HeadCodeValidator(edit, r - 1));
        g->addWidget(edit, r, 1);
        // The one-material buttons exist but are never shown.
        for (const char* b : {m.send, m.receive}) {
            auto* hidden = button(codes, b);
            hidden->setVisible(false);
        }
        ++r;
    }
    g->setColumnStretch(4, 1);
    cv->addWidget(note(codes, "Memo3"), 0, Qt::AlignLeft);

    auto* calibration = group(page, "GroupBox14");
    auto* ch = new QHBoxLayout(calibration);
    ch->addWidget(button(calibration, "CLBButton"));
    ch->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(codes);
    layout->addWidget(note(page, "Memo2"));
    layout->addWidget(calibration);
    layout->addStretch(1);
    return page;
}

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Named like the other controls so the catalog can find the menu bar by its form name.
    bar->setObjectName("MainMenu1");
    const struct {
        const char* menu;
        std::vector<const char*> items;
    } menus[] = {{"File1", {"N1", "N2", "setteino1", "-", "Exit1"}},
                 {"Show1", {"C1", "E1", "N3"}},
                 {"Help1", {"Help2", "About1"}}};
    for (const auto& m : menus) {
        QMenu* menu = named(new QMenu(bar), m.menu);
        bar->addMenu(menu);
        for (const char* item : m.items) {
            if (std::string_view(item) == "-") {
                menu->addSeparator();
                continue;
            }
            // Actions start without text and are named, so connectCommands and applyEnablingRules
            // find them by name.
            menu->addAction(named(new QAction(menu), item));
        }
    }
    buildLanguageMenu();
    // The publish and servers switches are added under Show1 only when that menu exists. Both are
    // parented to the window.
    if (QMenu* view = findChild<QMenu*>(QStringLiteral("Show1")))
    {
        addPublishMenu(view, *new PublishSwitch(session_.options().configPath, this), this);
        addServersMenu(view, *new ServersSwitch(session_.options().configPath, this), this);
    }

    // One submenu per controller, each holding an action per memory named CS<id>MN<m>. For
    // example, CS1MN2 calls copyMemoryTo(1, 2).
    popup_ = named(new QMenu(this), "PopupMenu1");
    for (int id = 0; id < settings::kControllerCount; ++id) {
        QMenu* sub = new QMenu(popup_);
        sub->setObjectName(QStringLiteral("CS%1").arg(id));
        popup_->addMenu(sub);
        for (int m = 0; m < settings::kMemoryCount; ++m) {
            auto* a = new QAction(sub);
            a->setObjectName(QStringLiteral("CS%1MN%2").arg(id).arg(m));
            connect(a, &QAction::triggered, this, [this, id, m] { copyMemoryTo(id, m); });
            sub->addAction(a);
        }
    }
}

} // namespace tavimo::ui
