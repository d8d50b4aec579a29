// The window itself: building the controls and the menu, wiring them to their handlers, the
// window events, and the guard every command runs in.

#include "ui/Unit1.h"

#include <exception>
#include <new>

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include "engine/EngineState.h"
#include "preview/MillcutImage.h"
#include "ui/AppIcon.h"
#include "ui/ExceptionBox.h"
#include "ui/ImageBox.h"
#include "ui/ProgramFormDialog.h"
#include "ui/UnitTexts.h"

namespace {

// Rows of the listing are 14 pixels high, whatever the font would ask for.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 14};
    }
    // A line too long for the list shows whole in its tooltip; the list keeps its size.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int room = view->viewport()->rect().intersected(option.rect).width();
        // The style leaves a few pixels of margin on each side of the text.
        const int needed = option.fontMetrics.horizontalAdvance(text) + 8;
        if (needed > room)
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        else
            QToolTip::hideText();
        return true;
    }
};

// The picture with every pixel opaque and its colour bytes kept, as the engine reads it.
QImage OpaquePicture(const QImage &image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    // To 32-bit colour that keeps the colour of a transparent pixel, then the alpha set to full.
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TForm1::TForm1(EngineState &engine, MillcutBitmap &millcut, JpegBitmap &jpegBitmap,
               WindowDialogs &dialogs)
    : engine_(engine), millcut_(millcut), jpegBitmap_(jpegBitmap), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Carvemark"));
    setWindowIcon(CarvemarkIcon());
    // The bounds the window takes when the user restores it from maximized.
    setGeometry(191, 102, 545, 385);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(229, 229, 229));
    setPalette(palette);
    // The window's fonts, or the nearest in width that the desktop has.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"),
                                QStringLiteral("DejaVu Sans Mono")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    // The unit and form chosen in an earlier run: the boxes start in that unit.
    conventions_ = LoadProgramConventions();
    BuildMenu();
    BuildControls();
    ConnectHandlers();
    BuildHabits();
    BuildMachineParts();
    BuildExactParts();
    BuildRoughingParts();
    ShowUnit();
    FitClientArea();
    FormCreate();
}

void TForm1::FitClientArea()
{
    // Every control, with the margin the controls keep from the window's left and top edges.
    const QRect used = ClientArea->childrenRect();
    ClientArea->setMinimumSize(used.right() + 1 + 24, used.bottom() + 1 + 8);
}

TForm1::~TForm1() = default;

// Makes the window's controls on client, each named and placed as on the window.
class ControlMaker {
public:
    explicit ControlMaker(QWidget *client) : client_(client) {}

    QFrame *Bevel(const char *name, int left, int top, int width, int height) const
    {
        auto *f = new QFrame(client_);
        f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        return Place(f, name, left, top, width, height);
    }
    QLabel *Label(const char *name, const char *text, int left, int top) const
    {
        return Place(new QLabel(QString::fromLatin1(text), client_), name, left, top);
    }
    QLineEdit *Edit(const char *name, const char *text, int left, int top, int width,
                    bool readOnly) const
    {
        auto *e = new QLineEdit(QString::fromLatin1(text), client_);
        e->setReadOnly(readOnly);
        return Place(e, name, left, top, width, 21);
    }
    QScrollBar *ScrollBar(const char *name, Qt::Orientation o, int min, int max, int pos, int left,
                          int top, int width, int height) const
    {
        auto *s = new QScrollBar(o, client_);
        s->setRange(min, max);
        s->setValue(pos);
        s->setSingleStep(1);
        s->setPageStep(1);
        s->setTracking(true);
        s->setFocusPolicy(Qt::StrongFocus);
        return Place(s, name, left, top, width, height);
    }
    QCheckBox *CheckBox(const char *name, const char *text, bool checked, int left, int top) const
    {
        auto *c = new QCheckBox(QString::fromLatin1(text), client_);
        c->setChecked(checked);
        return Place(c, name, left, top);
    }
    QRadioButton *Radio(const char *name, const char *text, bool checked, int left, int top) const
    {
        auto *r = new QRadioButton(QString::fromLatin1(text), client_);
        r->setChecked(checked);
        return Place(r, name, left, top);
    }
    ImageBox *Image(const char *name, bool stretch, int left, int top, int width, int height) const
    {
        return Place(new ImageBox(client_, stretch), name, left, top, width, height);
    }
    QListWidget *Listing(const char *name, int left, int top, int width, int height) const
    {
        auto *list = new QListWidget(client_);
        QFont listFont(QStringLiteral("Courier New"));
        listFont.setStyleHint(QFont::TypeWriter);
        listFont.setPixelSize(11);
        list->setFont(listFont);
        list->setUniformItemSizes(true);
        list->setItemDelegate(new FixedRowDelegate(list));
        return Place(list, name, left, top, width, height);
    }

private:
    // Names w and puts it at left, top: at its own size, or at width x height.
    template <class W>
    static W *Place(W *w, const char *name, int left, int top, int width = -1, int height = -1)
    {
        w->setObjectName(QString::fromLatin1(name));
        if (width < 0) {
            w->adjustSize();
            w->move(left, top);
        } else {
            w->setGeometry(left, top, width, height);
        }
        return w;
    }

    QWidget *client_;
};

void TForm1::BuildControls()
{
    // The controls keep their places; a window too small for them scrolls instead of cutting
    // them off.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ControlsScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    scroll->setWidget(client);
    setCentralWidget(scroll);
    ClientArea = client;

    const ControlMaker make(client);
    BuildPictureControls(make);
    BuildProgramControls(make);
    BuildJobControls(make);
    BuildFocusOrder();
}

void TForm1::BuildPictureControls(const ControlMaker &make)
{
    // Created in this order so that each frame lies under the picture it surrounds.
    Bevel1 = make.Bevel("Bevel1", 24, 8, 297, 257);
    Image1 = make.Image("Image1", true, 32, 16, 281, 241);
    Label7 = make.Label("Label7", "Picture Size", 32, 280);
    Label8 = make.Label("Label8", "0", 96, 280);
    Edit1 = make.Edit("Edit1", "", 112, 272, 73, true);
    Label4 = make.Label("Label4", "X                               Y", 200, 280);
    Edit2 = make.Edit("Edit2", "", 224, 272, 65, true);
    Label9 = make.Label("Label9", "Threshold Level", 24, 304);
    ScrollBar2 = make.ScrollBar("ScrollBar2", Qt::Horizontal, 0, 255, 150, 24, 320, 137, 17);
    Bevel3 = make.Bevel("Bevel3", 168, 304, 41, 33);
    Image3 = make.Image("Image3", false, 176, 312, 25, 17);
    RadioButton1 = make.Radio("RadioButton1", "End Mill Offset", false, 216, 296);
    RadioButton2 = make.Radio("RadioButton2", "Ball Mill Offset", false, 216, 320);
    RadioButton3 = make.Radio("RadioButton3", "No Offset", true, 216, 344);
    CheckBox1 = make.CheckBox("CheckBox1", "Mill Horiz.?", true, 216, 368);
    CheckBox2 = make.CheckBox("CheckBox2", "Mill Vert?", true, 216, 392);
    CheckBox3 = make.CheckBox("CheckBox3", "N-codes??", false, 216, 416);
    CheckBox4 = make.CheckBox("CheckBox4", "G01 repeat??", false, 216, 440);
    Label13 = make.Label("Label13", "3", 24, 352);
    ScrollBar5 = make.ScrollBar("ScrollBar5", Qt::Vertical, 2, 12, 3, 25, 368, 16, 97);
    Image4 = make.Image("Image4", false, 48, 344, 160, 120);
    ScrollBar3 = make.ScrollBar("ScrollBar3", Qt::Horizontal, 3, 12, 3, 56, 472, 129, 17);
    Label12 = make.Label("Label12", "3", 200, 472);

    // The three offset buttons are one group; the check boxes stand alone.
    auto *offsetGroup = new QButtonGroup(this);
    offsetGroup->addButton(RadioButton1);
    offsetGroup->addButton(RadioButton2);
    offsetGroup->addButton(RadioButton3);
}

void TForm1::BuildProgramControls(const ControlMaker &make)
{
    Bevel2 = make.Bevel("Bevel2", 328, 8, 425, 337);
    Image2 = make.Image("Image2", true, 336, 16, 409, 321);
    ScrollBar4 = make.ScrollBar("ScrollBar4", Qt::Vertical, 0, 90, 50, 345, 216, 16, 89);
    Edit8 = make.Edit("Edit8", "tilt=30", 344, 312, 49, true);
    ListBox1 = make.Listing("ListBox1", 312, 352, 217, 121);
    ScrollBar1 = make.ScrollBar("ScrollBar1", Qt::Vertical, 0, 100, 0, 537, 352, 16, 121);
    Label14 = make.Label("Label14", "# of Lines", 360, 480);
    Edit7 = make.Edit("Edit7", "", 424, 480, 65, true);
}

void TForm1::BuildJobControls(const ControlMaker &make)
{
    Label2 = make.Label("Label2", "Size of machined area (not inc. cutter diam.) ", 560, 352);
    Edit5 = make.Edit("Edit5", "", 568, 376, 73, false);
    Label6 = make.Label("Label6", "X", 648, 384);
    Edit6 = make.Edit("Edit6", "", 664, 376, 65, false);
    Label5 = make.Label("Label5", "Y", 736, 384);
    Label1 = make.Label("Label1", "Depth", 568, 408);
    Edit3 = make.Edit("Edit3", "", 656, 408, 73, false);
    Label3 = make.Label("Label3", "Cutter Diameter", 568, 432);
    Edit4 = make.Edit("Edit4", "", 656, 432, 73, false);
    Label10 = make.Label("Label10", "Feed(IPM)", 568, 456);
    Edit9 = make.Edit("Edit9", "", 656, 456, 65, false);
    Label11 = make.Label("Label11", "Speed(RPM)", 568, 480);
    Edit10 = make.Edit("Edit10", "", 656, 480, 65, false);
    // The starting texts, in the unit chosen.
    for (const auto &[box, value] : JobEdits())
        box->setText(StartText(value, conventions_.unit));
}

void TForm1::BuildFocusOrder()
{
    for (QWidget *w : {static_cast<QWidget *>(Bevel1), static_cast<QWidget *>(Bevel2),
                       static_cast<QWidget *>(Bevel3), static_cast<QWidget *>(Image1),
                       static_cast<QWidget *>(Image2), static_cast<QWidget *>(Image3),
                       static_cast<QWidget *>(Image4)})
        w->setFocusPolicy(Qt::NoFocus);
    ListBox1->setFocusPolicy(Qt::StrongFocus);

    // Tab follows the order in which the job is set up: the area, depth, cutter, feed and
    // speed, then the options, the sliders, the listing, and last the boxes that only show.
    const QWidget *tabOrder[] = {Edit5,      Edit6,        Edit3,        Edit4,        Edit9,
                                 Edit10,     RadioButton1, RadioButton2, RadioButton3, CheckBox1,
                                 CheckBox2,  CheckBox3,    CheckBox4,    ScrollBar2,   ScrollBar5,
                                 ScrollBar3, ScrollBar4,   ListBox1,     ScrollBar1,   Edit1,
                                 Edit2,      Edit7,        Edit8};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(const_cast<QWidget *>(tabOrder[i - 1]), const_cast<QWidget *>(tabOrder[i]));

    for (QLineEdit *e : {Edit1, Edit2, Edit7, Edit8})
        e->installEventFilter(this);

    RefusedKeyBeep = [] { QApplication::beep(); };
    for (const auto &[edit, box] : JobEdits())
        GuardNumberBox(edit, FallbackText(box, conventions_.unit));
}

namespace {

// One line of the menu bar: a menu, a submenu of the menu opened last, a command in the (sub)menu
// opened last (or on the bar itself after EndMenu), a choice (a checkable command, one of the
// choices of its submenu), or a separator.
struct MenuLine {
    enum Kind { Menu, Submenu, Command, Choice, Separator, EndSubmenu, EndMenu } kind;
    const char *name = "";
    const char *caption = "";
    QMenu *TForm1::*menu = nullptr;     // (Sub)menu: where the window keeps it (none: only the bar)
    QAction *TForm1::*action = nullptr; // Command, Choice: where the window keeps it
    void (TForm1::*handler)() = nullptr;
    QKeySequence keys = {};
    bool enabled = true;
    // The command reads the number boxes, so a half-typed number is committed first; Stop and
    // Quit only end something.
    bool commits = true;
};

} // namespace

void TForm1::BuildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    using M = MenuLine;
    const auto menu = [](const char *name, const char *caption, QMenu *TForm1::*kept = nullptr) {
        return M{.kind = M::Menu, .name = name, .caption = caption, .menu = kept};
    };
    const auto command = [](const char *name, const char *caption, QAction *TForm1::*action,
                            void (TForm1::*handler)(), QKeySequence keys = {}, bool enabled = true,
                            bool commits = true) {
        return M{.kind = M::Command,
                 .name = name,
                 .caption = caption,
                 .action = action,
                 .handler = handler,
                 .keys = keys,
                 .enabled = enabled,
                 .commits = commits};
    };
    const auto submenu = [](const char *name, const char *caption, QMenu *TForm1::*kept) {
        return M{.kind = M::Submenu, .name = name, .caption = caption, .menu = kept};
    };
    const auto choice = [](const char *name, const char *caption, QAction *TForm1::*action,
                           void (TForm1::*handler)()) {
        return M{.kind = M::Choice,
                 .name = name,
                 .caption = caption,
                 .action = action,
                 .handler = handler};
    };
    const M separator{.kind = M::Separator};
    const M endSubmenu{.kind = M::EndSubmenu};
    const M endMenu{.kind = M::EndMenu};
    // The whole menu bar, in the order it shows. Alt and the underlined letter open a menu or
    // run a command.
    const MenuLine lines[] = {
        menu("File1", "&File    ", &TForm1::File1),
        command("LoadPicture1", "&Load Picture", &TForm1::LoadPicture1, &TForm1::LoadPicture1Click,
                QKeySequence(Qt::CTRL | Qt::Key_O)),
        command("SavePicture1", "Save &Picture", &TForm1::SavePicture1, &TForm1::SavePicture1Click),
        command("SaveCNC1", "&Save CNC", &TForm1::SaveCNC1, &TForm1::SaveCNC1Click,
                QKeySequence(Qt::CTRL | Qt::Key_S)),
        command("SaveCNCforGRBL1", "Save CNC for &GRBL...", &TForm1::SaveCNCforGRBL1,
                &TForm1::SaveCNCforGRBL1Click),
        command("Machine1", "Mac&hine...", &TForm1::Machine1, &TForm1::Machine1Click),
        submenu("Units1", "&Units", &TForm1::Units1),
        choice("Inch1", "&Inch", &TForm1::Inch1, &TForm1::Inch1Click),
        choice("Millimetre1", "&Millimetre", &TForm1::Millimetre1, &TForm1::Millimetre1Click),
        endSubmenu,
        command("ProgramForm1", "Program &Form...", &TForm1::ProgramForm1,
                &TForm1::ProgramForm1Click),
        command("SaveMillcutPicture1", "Save &Millcut Picture", &TForm1::SaveMillcutPicture1,
                &TForm1::SaveMillcutPicture1Click),
        command("PrintMillcutPicture1", "P&rint Millcut Picture", &TForm1::PrintMillcutPicture1,
                &TForm1::PrintMillcutPicture1Click),
        separator,
        command("Quit1", "&Quit", &TForm1::Quit1, &TForm1::Quit1Click,
                QKeySequence(Qt::CTRL | Qt::Key_Q), true, false),
        endMenu,
        menu("ImageEdit1", "&Image Edit      ", &TForm1::ImageEdit1),
        command("ConverttoGrayscale1", "Convert to &Grayscale", &TForm1::ConverttoGrayscale1,
                &TForm1::ConverttoGrayscale1Click),
        command("Invert1", "&Invert", &TForm1::Invert1, &TForm1::Invert1Click),
        command("ThresholdBW1", "&Threshold B/W", &TForm1::ThresholdBW1,
                &TForm1::ThresholdBW1Click),
        command("Thresholdwhiter1", "Threshold &Up", &TForm1::Thresholdwhiter1,
                &TForm1::Thresholdwhiter1Click),
        command("ThresholdDown1", "Threshold &Down", &TForm1::ThresholdDown1,
                &TForm1::ThresholdDown1Click),
        separator,
        command("Levels1", "&Levels...", &TForm1::Levels1, &TForm1::Levels1Click),
        command("Smooth1", "Smoot&h...", &TForm1::Smooth1, &TForm1::Smooth1Click),
        command("Mirror1", "&Mirror", &TForm1::Mirror1, &TForm1::Mirror1Click),
        command("Flip1", "&Flip", &TForm1::Flip1, &TForm1::Flip1Click),
        command("RotateRight1", "Rotate 90\xb0 &Right", &TForm1::RotateRight1,
                &TForm1::RotateRight1Click),
        command("RotateLeft1", "Rotate 90\xb0 L&eft", &TForm1::RotateLeft1,
                &TForm1::RotateLeft1Click),
        command("Rotate1801", "Rotate 1&80\xb0", &TForm1::Rotate1801, &TForm1::Rotate1801Click),
        command("Border1", "&Border...", &TForm1::Border1, &TForm1::Border1Click),
        separator,
        // In a number box Ctrl+Z stays the box's own undo: the box takes the key first.
        command("Undo1", "U&ndo Last Edit", &TForm1::Undo1, &TForm1::Undo1Click,
                QKeySequence(Qt::CTRL | Qt::Key_Z), false),
        command("SizeYFromPicture1", "Size &Y from Picture", &TForm1::SizeYFromPicture1,
                &TForm1::SizeYFromPicture1Click),
        endMenu,
        // Commands on the bar itself.
        command("MakeNC1", "&Make NC      ", &TForm1::MakeNC1, &TForm1::MakeNC1Click,
                QKeySequence(Qt::Key_F5)),
        command("Simulate1", "&Simulate", &TForm1::Simulate1, &TForm1::Simulate1Click),
        command("Stop1", "S&top", &TForm1::Stop1, &TForm1::Stop1Click, QKeySequence(Qt::Key_Escape),
                false, false),
        command("ClearNC1", "&Clear NC", &TForm1::ClearNC1, &TForm1::ClearNC1Click),
        command("About1", "  &About", &TForm1::About1, &TForm1::About1Click),
        menu("RoughingMenu1", "&Roughing"),
        command("Roughing1", "Roughin&g...", &TForm1::Roughing1, &TForm1::Roughing1Click),
        command("MakeRoughingNC1", "Make Roughing NC", &TForm1::MakeRoughingNC1,
                &TForm1::MakeRoughingNC1Click),
        command("SaveRoughingCNC1", "Save Roughing CNC...", &TForm1::SaveRoughingCNC1,
                &TForm1::SaveRoughingCNC1Click, {}, false),
        command("SaveRoughingCNCforGRBL1", "Save Roughing CNC for GRBL...",
                &TForm1::SaveRoughingCNCforGRBL1, &TForm1::SaveRoughingCNCforGRBL1Click, {}, false),
        endMenu,
    };
    QWidget *owner = MainMenu1;
    QMenu *menuOwner = nullptr;      // the menu a submenu lies in
    QActionGroup *choices = nullptr; // the choices of the submenu open
    for (const MenuLine &line : lines) {
        switch (line.kind) {
        case M::Menu:
        case M::Submenu: {
            QMenu *m = line.kind == M::Menu ? MainMenu1->addMenu(QString::fromLatin1(line.caption))
                                            : menuOwner->addMenu(QString::fromLatin1(line.caption));
            m->setObjectName(QString::fromLatin1(line.name));
            m->menuAction()->setObjectName(QString::fromLatin1(line.name) + QStringLiteral("Item"));
            if (line.menu)
                this->*line.menu = m;
            if (line.kind == M::Menu)
                menuOwner = m;
            owner = m;
            choices = nullptr;
            break;
        }
        case M::EndSubmenu:
            owner = menuOwner;
            break;
        case M::EndMenu:
            owner = MainMenu1;
            menuOwner = nullptr;
            break;
        case M::Separator:
            static_cast<QMenu *>(owner)->addSeparator();
            break;
        case M::Command:
        case M::Choice: {
            auto *a = new QAction(QString::fromLatin1(line.caption), owner);
            a->setObjectName(QString::fromLatin1(line.name));
            a->setShortcut(line.keys);
            a->setEnabled(line.enabled);
            if (line.kind == M::Choice) {
                // One choice of the submenu is checked at a time.
                if (!choices)
                    choices = new QActionGroup(owner);
                a->setCheckable(true);
                choices->addAction(a);
            }
            owner->addAction(a);
            this->*line.action = a;
            if (line.commits)
                ConnectCommand(a, line.handler);
            else
                connect(a, &QAction::triggered, this, line.handler);
            break;
        }
        }
    }
}

void TForm1::ConnectHandlers()
{
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &TForm1::ScrollBar2Change);
    connect(ScrollBar3, &QScrollBar::valueChanged, this, &TForm1::ScrollBar3Change);
    connect(ScrollBar4, &QScrollBar::valueChanged, this, &TForm1::ScrollBar4Change);
    connect(ScrollBar5, &QScrollBar::valueChanged, this, &TForm1::ScrollBar5Change);

    connect(RadioButton1, &QRadioButton::clicked, this, &TForm1::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm1::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TForm1::RadioButton3Click);
    // toggled, not clicked: a change made by the program reaches the engine too.
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm1::CheckBox4Click);

    connect(Edit3, &QLineEdit::textChanged, this, &TForm1::Edit3Change);
    connect(Edit4, &QLineEdit::textChanged, this, &TForm1::Edit4Change);
    connect(Edit5, &QLineEdit::textChanged, this, &TForm1::Edit5Change);
    connect(Edit6, &QLineEdit::textChanged, this, &TForm1::Edit6Change);
    connect(Edit9, &QLineEdit::textChanged, this, &TForm1::Edit9Change);
    connect(Edit10, &QLineEdit::textChanged, this, &TForm1::Edit10Change);
}

void TForm1::ConnectCommand(QAction *action, void (TForm1::*handler)())
{
    // A half-typed number is committed before the command can read it.
    connect(action, &QAction::triggered, this, [this, handler] {
        CommitNumberBoxes();
        (this->*handler)();
    });
}

void TForm1::FormCreate()
{
    Guarded([&] {
        DrawStepOverDiagram();
        engine_.TiltDegrees = 30.0f;
        ScrollBar4->setValue(30);
        WriteTiltText();
        // The swatch's level and colour are taken now; FormActivate paints it.
        thresholdLevel_ = ScrollBar2->value();
        Image3->SetSource([this] { return swatch_; });
        // The preview shows the bitmap itself, which the job draws on.
        Image2->SetSource([this] { return MillcutImage(millcut_); });
        // Shown as the engine reads it: colour bytes only, so a transparent pixel shows the
        // colour that is cut, not the background.
        Image1->SetSource([this] { return OpaquePicture(picture_.Image()); });
    });
}

void TForm1::FormActivate()
{
    Guarded([&] {
        engine_.TiltDegrees = 30.0f;
        ScrollBar4->setValue(30);
        Edit8->setText(QStringLiteral("Tilt=30"));
        PaintThresholdSwatch();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The activation event runs once, when the window is first shown, whether or not the
    // desktop reports the activation. It does not run again when a dialog closes: the desktop
    // would report that only after the command that showed the dialog has written the tilt
    // box, and the tilt the user set would silently return to 30.
    if (!activeOnce_) {
        activeOnce_ = true;
        FitClientArea();
        FormActivate();
        // Typing starts in the first box of the job, not in a box that only shows.
        Edit5->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (TurnListingPage(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        const QString text = keyEvent->text();
        // Tab and Shift+Tab still move the focus on, out of the boxes that take no typing.
        const bool focusKey = keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab;
        if (!text.isEmpty() && !focusKey) {
            QChar key = text.front();
            if (watched == Edit1)
                Edit1KeyPress(key);
            else if (watched == Edit2)
                Edit2KeyPress(key);
            else if (watched == Edit7)
                Edit7KeyPress(key);
            else if (watched == Edit8)
                Edit8KeyPress(key);
            if (key.isNull())
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Make NC is running under this close: once the person agrees, the job stops at its next
    // turn as Stop stops it, and the window closes when it has ended, asking first about the
    // program as any close does.
    if (jobRunning_) {
        event->ignore();
        if (!closeRequested_ &&
            dialogs_.AskYesNo(this, QStringLiteral("A program is being made. Stop it and quit?"),
                              QStringLiteral("Carvemark")) == Answer::Yes)
            closeRequested_ = true;
        return;
    }
    // Another long operation is running under this close (it let events run): it ends at its
    // next chance to let events run, and the window closes when the last one has ended.
    if (busy_ > 0) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    if (programUnsaved_) {
        bool saved = false;
        switch (dialogs_.AskSaveDiscardCancel(
            this, QStringLiteral("The program has not been saved. Save it before closing?"),
            QStringLiteral("Carvemark"))) {
        case Answer::Save:
            Guarded([&] { saved = SaveProgram(); });
            if (!saved) {
                event->ignore();
                return;
            }
            break;
        case Answer::Discard:
            break;
        default:
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

TForm1::BusyScope::BusyScope(TForm1 &form) : form_(form)
{
    ++form_.busy_;
}

TForm1::BusyScope::~BusyScope()
{
    if (--form_.busy_ == 0 && form_.closeRequested_) {
        form_.closeRequested_ = false;
        // Closed from the event loop, once the command that ends here has returned.
        QTimer::singleShot(0, &form_, &QWidget::close);
    }
}

bool TForm1::KeepWindowAlive()
{
    if (closeRequested_)
        return false;
    QCoreApplication::processEvents();
    return !closeRequested_;
}

void TForm1::Guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::bad_alloc &) {
        // Not "std::bad_alloc": what ran out and what the user can do about it.
        ShowExceptionBox(dialogs_, this,
                         QStringLiteral("Not enough memory to finish this command; close other "
                                        "programs or choose a smaller picture or area"));
    } catch (const std::exception &e) {
        ShowExceptionBox(dialogs_, this, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowExceptionBox(dialogs_, this, QStringLiteral("An unexpected error occurred"));
    }
}

void TForm1::ShowMessage(const QString &text)
{
    dialogs_.MessageBox(this, text, kApplicationTitle, MessageIcon::Warning);
}
