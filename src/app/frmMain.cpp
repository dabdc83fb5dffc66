#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

#include "app/about.h"
#include "exercise/answer.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/pictures.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace melvanda {

namespace {

constexpr int twipsPerPixel = 15;

QRect twips(int left, int top, int width, int height) {
    return {left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel,
            height / twipsPerPixel};
}

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The free sans font the controls use; Liberation Sans keeps the narrow widths the layout
// was made for.
QFont controlFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setBackground(QWidget* widget, Rgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Option buttons and check boxes answer a click anywhere in their box, not only on the mark and
// the caption: the boxes are wider than their captions, and a pupil aims at the line.
template <typename Button>
class WholeBox : public Button {
  public:
    using Button::Button;

  protected:
    bool hitButton(const QPoint& at) const override { return this->rect().contains(at); }
};

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* makeCountBox(QWidget* parent, const char* name, QRect geometry, double points,
                     Rgb background) {
    QLabel* label = makeLabel(parent, name, QString(), geometry);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(controlFont(points, true));
    setBackground(label, background);
    return label;
}

}  // namespace

struct frmMain::OwnedServices {
    SilentSound sound;
    SystemClock clock;
    ClockSeededRandom random;
    std::unique_ptr<QtMessageBox> messages;
    FilePictureLoader pictures;
    QtEventPump pump;
};

frmMain::frmMain(Services services, QWidget* parent)
    : QMainWindow(parent),
      Picture2(new Canvas),
      owned_(std::make_unique<OwnedServices>()),
      services_(services),
      window_(new Canvas),
      staff_(*window_),
      panel_(*Picture2) {
    owned_->messages = std::make_unique<QtMessageBox>(this);
    if (!services_.sound)
        services_.sound = &owned_->sound;
    if (!services_.clock)
        services_.clock = &owned_->clock;
    if (!services_.random)
        services_.random = &owned_->random;
    if (!services_.messages)
        services_.messages = owned_->messages.get();
    if (!services_.pictures)
        services_.pictures = &owned_->pictures;
    if (!services_.pump)
        services_.pump = &owned_->pump;

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(qs(ProgramTitle));
    setWindowIcon(QIcon(QStringLiteral(":/melvanda.png")));
    setFont(controlFont(7.5));
    createControls();
    createActions();
    createMenus();
    setCentralWidget(window_);
    // The layout is fixed: nothing moves when the window is resized, so it is not resizable.
    const QSize client(11850 / twipsPerPixel, 8205 / twipsPerPixel);
    window_->setFixedSize(client);
    setFixedSize(client.width(), client.height() + menuBar()->heightForWidth(client.width()));
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::setSoundPlayer(SoundPlayer* sound) {
    services_.sound = sound ? sound : &owned_->sound;
}

void frmMain::createControls() {
    QWidget* form = window_;
    form->setObjectName(QStringLiteral("staff"));
    form->setAccessibleName(QStringLiteral("Notsystem"));
    form->setFocusPolicy(Qt::NoFocus);

    Frame1 = new QGroupBox(form);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips(60, 60, 2445, 1365));
    Frame1->setAutoFillBackground(true);
    const std::array<const char*, 4> optionCaptions{
        "Diskant, Litet omfång (E - F)", "Bas, Litet omfång (G - A)",
        "Diskant, Stort omfång (A - C)", "Bas, Stort omfång (C - E)"};
    const std::array<QRect, 4> optionPlaces{twips(30, 120, 2265, 255), twips(30, 330, 2205, 255),
                                            twips(30, 570, 2325, 255), twips(30, 810, 2175, 255)};
    auto* option1Group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* button = new WholeBox<QRadioButton>(QString::fromUtf8(optionCaptions[i]), Frame1);
        button->setObjectName(QStringLiteral("Option1_%1").arg(i));
        button->setGeometry(optionPlaces[static_cast<std::size_t>(i)]);
        option1Group->addButton(button, i);
        Option1[static_cast<std::size_t>(i)] = button;
    }
    Option1[2]->setChecked(true);
    chkLjud = new WholeBox<QCheckBox>(QStringLiteral("Ljud"), Frame1);
    chkLjud->setObjectName(QStringLiteral("chkLjud"));
    chkLjud->setGeometry(twips(60, 1080, 1575, 225));
    chkLjud->setChecked(true);

    Frame2 = new QGroupBox(form);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twips(60, 1440, 2445, 2055));
    Frame2->setAutoFillBackground(true);
    Label8 = makeLabel(Frame2, "Label8", QStringLiteral("Visa:"), twips(120, 180, 1305, 195));
    const std::array<const char*, 3> visaCaptions{"Enbart Pianoklaviatur", "Enbart Notnamn",
                                                  "Pianoklaviatur + Notnamn"};
    const std::array<QRect, 3> visaPlaces{twips(90, 420, 1875, 195), twips(90, 630, 1875, 195),
                                          twips(90, 840, 2145, 195)};
    auto* optVisaGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* button = new WholeBox<QRadioButton>(QString::fromUtf8(visaCaptions[i]), Frame2);
        button->setObjectName(QStringLiteral("optVisa_%1").arg(i));
        button->setGeometry(visaPlaces[static_cast<std::size_t>(i)]);
        optVisaGroup->addButton(button, i);
        optVisa[static_cast<std::size_t>(i)] = button;
    }
    optVisa[2]->setChecked(true);
    Label7 =
        makeLabel(Frame2, "Label7", QStringLiteral("Välj tonart:"), twips(150, 1320, 1755, 225));
    cboTonart = new QComboBox(Frame2);
    cboTonart->setObjectName(QStringLiteral("cboTonart"));
    cboTonart->setGeometry(twips(120, 1560, 2235, 360));
    cboTonart->setFont(controlFont(9.75));
    cboTonart->setEditable(true);
    cboTonart->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would rewrite the text while the user types; typed text is kept as typed.
    cboTonart->setCompleter(nullptr);
    // An editable QComboBox also reports a "pick" when its text matches an entry and the field
    // loses focus or gets Return (rewriting the text's case); only real picks from the list
    // count here, so the line edit's own notifications are cut off from the combo box.
    QObject::disconnect(cboTonart->lineEdit(), SIGNAL(editingFinished()), cboTonart, nullptr);
    QObject::disconnect(cboTonart->lineEdit(), SIGNAL(returnPressed()), cboTonart, nullptr);
    cboTonart->setEditText(qs(KeyEntries[0]));

    Picture1 = new QFrame(form);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAccessibleName(QStringLiteral("Svarslampa"));
    Picture1->setAccessibleDescription(QStringLiteral("Grön efter rätt svar, röd efter fel svar"));
    Picture1->setGeometry(twips(11160, 960, 645, 1695));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setLineWidth(2);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    setBackground(Picture1, colour::white);

    Picture2->setParent(form);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAccessibleName(QStringLiteral("Svarspanel med pianoklaviatur och notnamn"));
    Picture2->setGeometry(twips(60, 3660, 11715, 3675));
    Picture2->setSunkenBorder(true);
    Picture2->setFocusPolicy(Qt::StrongFocus);
    connect(Picture2, &Canvas::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, Point at) {
                Picture2_MouseDown(static_cast<int>(button), static_cast<int>(modifiers),
                                   static_cast<float>(at.x), static_cast<float>(at.y));
            });

    Label4 = makeLabel(form, "Label4", QStringLiteral("Antal noter som visas under övningen:"),
                       twips(90, 7500, 1575, 435));
    Label4->setWordWrap(true);
    Text1 = new QLineEdit(QStringLiteral("10"), form);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Antal noter"));
    Text1->setGeometry(twips(1770, 7500, 555, 480));
    Text1->setFont(controlFont(18, true));
    {
        QPalette palette = Text1->palette();
        palette.setColor(QPalette::Base, QColor(255, 255, 0));
        Text1->setPalette(palette);
    }
    Command1 = new QPushButton(QStringLiteral("Starta ny övning"), form);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(3030, 7380, 2445, 615));
    Command1->setFont(controlFont(13.5, true));
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);

    lblFelRätt = makeCountBox(form, "lblFelRätt", twips(5610, 7380, 1965, 615), 18, colour::white);
    lblFelRätt->setAlignment(Qt::AlignCenter);
    Label3 =
        makeLabel(form, "Label3", QStringLiteral("Antal   Rätt:"), twips(8010, 7500, 465, 405));
    Label3->setWordWrap(true);
    Label2 = makeCountBox(form, "Label2", twips(8490, 7410, 735, 585), 24, colour::lightGreen);
    Label1 = makeLabel(form, "Label1", QStringLiteral("Antal  Fel:"), twips(9630, 7500, 435, 405));
    Label1->setWordWrap(true);
    Label5 = makeCountBox(form, "Label5", twips(10080, 7410, 735, 585), 24, colour::lightRed);

    // Keyboard focus order.
    const std::array<QWidget*, 13> tabOrder{
        Command1, Picture1,   Option1[0], Option1[1], Picture2, Option1[2], Option1[3],
        Text1,    optVisa[0], optVisa[1], optVisa[2], chkLjud,  cboTonart};
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }

    // Handlers are connected last, so that setting up the controls raises none of them.
    connect(option1Group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            Option1_Click(id);
        }
    });
    connect(optVisaGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            optVisa_Click(id);
        }
    });
    connect(cboTonart, &QComboBox::activated, this, [this](int) { cboTonart_Click(); });
}

void frmMain::createActions() {
    mnuAvsluta = new QAction(QStringLiteral("&Avsluta"), this);
    mnuAvsluta->setObjectName(QStringLiteral("mnuAvsluta"));
    connect(mnuAvsluta, &QAction::triggered, this, &frmMain::mnuAvsluta_Click);
    mnuInformation = new QAction(QStringLiteral("&Instruktioner"), this);
    mnuInformation->setObjectName(QStringLiteral("mnuInformation"));
    connect(mnuInformation, &QAction::triggered, this, &frmMain::mnuInformation_Click);
    mnuOm = new QAction(QStringLiteral("&Om..."), this);
    mnuOm->setObjectName(QStringLiteral("mnuOm"));
    connect(mnuOm, &QAction::triggered, this, &frmMain::mnuOm_Click);
}

void frmMain::createMenus() {
    mnuArkiv = menuBar()->addMenu(QStringLiteral("&Arkiv"));
    mnuArkiv->setObjectName(QStringLiteral("mnuArkiv"));
    mnuArkiv->addAction(mnuAvsluta);
    mnuHjälp = menuBar()->addMenu(QStringLiteral("&Hjälp"));
    mnuHjälp->setObjectName(QStringLiteral("mnuHjälp"));
    mnuHjälp->addAction(mnuInformation);
    mnuSep0 = mnuHjälp->addSeparator();
    mnuSep0->setObjectName(QStringLiteral("mnuSep0"));
    mnuHjälp->addAction(mnuOm);
}

void frmMain::Form_Load() {
    ReleaseDate = "2002-02-05";
    move(0, 0);
    ExerciseRunning = 0;
    staff_.NoteX = 7000;
    show();
    window_->setDrawWidth(5);
    window_->setPicture(nullptr);
    panel_.WhiteKeyCount = 29;
    panel_.setStartScale();
    Picture2->setFillStyle(FillStyle::Solid);
    Option1_Click(2);
    optVisa_Click(2);
    KeySoundNames = makeKeySoundNames();
    for (int i = 0; i < static_cast<int>(KeyEntries.size()); ++i) {
        cboTonart->insertItem(i, qs(KeyEntries[static_cast<std::size_t>(i)]));
    }
    cboTonart->setCurrentIndex(-1);
    cboTonart->setEditText(qs(KeyEntries[0]));
    Command1->setFocus();
}

Clef frmMain::selectedClef() const {
    return Option1[0]->isChecked() || Option1[2]->isChecked() ? Clef::Treble : Clef::Bass;
}

int frmMain::selectedDisplayMode() const {
    for (int i = 0; i < 3; ++i) {
        if (optVisa[static_cast<std::size_t>(i)]->isChecked()) {
            return i;
        }
    }
    return 2;
}

std::string frmMain::keyText() const {
    return cboTonart->currentText().toStdString();
}

void frmMain::setLamp(Rgb colour) {
    setBackground(Picture1, colour);
    setBackground(lblFelRätt, colour);
}

void frmMain::Command1_Click() {
    // A count that does not fit is refused before anything changes, so a running exercise and
    // what the user typed are kept.
    const std::optional<std::int16_t> count = noteCountFromText(Text1->text().toStdString());
    if (!count) {
        services_.messages->show(
            ProgramTitle,
            "Antalet noter \"" + Text1->text().toStdString() +
                "\" går inte att använda. Skriv ett tal mellan -32768 och 32767.",
            MessageBoxService::Icon::None);
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    services_.random->reseed();
    CorrectCount = 0;
    WrongCount = 0;
    Label2->setText(QStringLiteral("0"));
    Label5->setText(QStringLiteral("0"));
    setLamp(colour::white);
    lblFelRätt->setText(QString());
    lblFelRätt->setFont(controlFont(18, true));
    ExerciseRunning = 1;
    Rita_Not(staff_, *services_.random, Note, keyText(), RangeSize, selectedClef());
    NoteCount = *count;
    StartTime = static_cast<float>(services_.clock->secondsSinceMidnight());
}

void frmMain::resetFeedback() {
    Note.NoteAccidental = 0;
    ExerciseRunning = 0;
    CorrectCount = 0;
    WrongCount = 0;
    Label2->setText(QString());
    Label5->setText(QString());
    setLamp(colour::white);
}

void frmMain::cboTonart_Click() {
    resetFeedback();
    staff_.Rita_Notrader_Förtecken(keyText(), selectedClef());
}

void frmMain::Option1_Click(int index) {
    resetFeedback();
    window_->Cls();
    const bool treble = selectedClef() == Clef::Treble;
    window_->setPicture(services_.pictures->load(treble ? "G-Klav.gif" : "F-Klav.gif"));
    staff_.Rita_Notrader_Förtecken(keyText(), selectedClef());
    RangeSize = static_cast<std::int16_t>(index == 0 || index == 1 ? 9 : 17);
    if (Option1[0]->isChecked() || Option1[1]->isChecked()) {
        staff_.RitaEnNot(1, Note.NoteAccidental, RangeSize);
        staff_.RitaEnNot(9, Note.NoteAccidental, RangeSize);
    } else {
        staff_.RitaEnNot(-3, Note.NoteAccidental, RangeSize);
        staff_.RitaEnNot(13, Note.NoteAccidental, RangeSize);
    }
}

void frmMain::optVisa_Click(int) {
    panel_.optVisa_Click(static_cast<DisplayMode>(selectedDisplayMode()));
}

void frmMain::playClickedSound(const ClickedKey& key) {
    if (!chkLjud->isChecked()) {
        return;
    }
    const int entry = soundEntryOf(key);
    if (entry >= 0 && entry < SoundNameEntries) {
        services_.sound->play(KeySoundNames[static_cast<std::size_t>(entry)]);
    }
    services_.pump->pump();
}

void frmMain::Picture2_MouseDown(int, int, float x, float y) {
    const ClickedKey clicked = hitTest(x, y, panel_.BlackKeyLeft, panel_.BlackKeyRight);
    if (ExerciseRunning == 0) {
        playClickedSound(clicked);
        services_.pump->releaseHeldInput();
        return;
    }
    if (!isRightAnswer(clicked, Note, selectedClef())) {
        playClickedSound(clicked);
        if (WrongCount < std::numeric_limits<int>::max()) {
            ++WrongCount;
        }
        setLamp(colour::lightRed);
        lblFelRätt->setText(QStringLiteral("FEL"));
        Label5->setText(QString::number(WrongCount));
        services_.pump->releaseHeldInput();
        return;
    }
    setLamp(colour::lightGreen);
    lblFelRätt->setText(QStringLiteral("RÄTT"));
    if (CorrectCount < std::numeric_limits<int>::max()) {
        ++CorrectCount;
    }
    Label2->setText(QString::number(CorrectCount));
    if (CorrectCount == NoteCount) {
        endExercise();
        services_.pump->releaseHeldInput();
        return;
    }
    services_.pump->pump();
    Rita_Not(staff_, *services_.random, Note, keyText(), RangeSize, selectedClef());
    services_.pump->pump();
    playClickedSound(clicked);
    services_.pump->releaseHeldInput();
}

void frmMain::endExercise() {
    ExerciseRunning = 0;
    setBackground(lblFelRätt, colour::white);
    lblFelRätt->setFont(controlFont(12, true));
    services_.pump->pump();
    lblFelRätt->setText(QStringLiteral("Övningen klar"));
    const double seconds =
        elapsedSeconds(StartTime, static_cast<float>(services_.clock->secondsSinceMidnight()));
    services_.messages->show(
        "Resultat:",
        resultText(WrongCount, seconds, QLocale::system().decimalPoint().toStdString()),
        MessageBoxService::Icon::None);
}

void frmMain::mnuAvsluta_Click() {
    QApplication::exit(0);
}

void frmMain::mnuInformation_Click() {
    services_.messages->show(ProgramTitle, InstructionText, MessageBoxService::Icon::None);
}

void frmMain::mnuOm_Click() {
    services_.messages->show("Om MELVANDA",
                             aboutText(MELVANDA_VERSION_MAJOR, MELVANDA_VERSION_MINOR,
                                       MELVANDA_VERSION_PATCH, ReleaseDate),
                             MessageBoxService::Icon::Information);
}

}  // namespace melvanda
