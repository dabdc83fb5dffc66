#include "app/frmMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

#include "app/about.h"
#include "pictures/file_pictures.h"
#include "qt/canvas.h"
#include "qt/event_pump.h"
#include "qt/fonts.h"
#include "qt/message_box.h"
#include "qt/strings.h"
#include "qt/window_lifetime.h"
#include "qt/zoom_view.h"
#include "services/clock.h"
#include "services/random.h"
#include "services/sound.h"

namespace melvanda {

namespace {

QRect twips(int left, int top, int width, int height) {
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
            height / TwipsPerPixel};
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

// An option-button group: the buttons get the ids 0, 1, ... in the order given, and the names
// `<prefix>_<id>`.
template <std::size_t N>
QButtonGroup* makeOptionGroup(QWidget* frame, const char* prefix,
                              const std::array<const char*, N>& captions,
                              const std::array<QRect, N>& places,
                              std::array<QRadioButton*, N>& buttons) {
    auto* group = new QButtonGroup(frame);
    for (std::size_t i = 0; i < N; ++i) {
        auto* button = new WholeBox<QRadioButton>(QString::fromUtf8(captions[i]), frame);
        button->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i));
        button->setGeometry(places[i]);
        group->addButton(button, static_cast<int>(i));
        buttons[i] = button;
    }
    return group;
}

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
    session_ = std::make_unique<ExerciseSession>(
        *window_, staff_,
        ExercisePorts{*services_.random, *services_.clock, *services_.sound, *services_.pump,
                      *services_.messages, *services_.pictures},
        static_cast<ExerciseView&>(*this),
        [] { return QLocale::system().decimalPoint().toStdString(); });

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(qs(ProgramTitle));
    setWindowIcon(QIcon(QStringLiteral(":/melvanda.png")));
    setFont(controlFont(7.5));
    createControls();
    createActions();
    createMenus();
    setCentralWidget(window_);
    // The layout is fixed: nothing moves when the window is resized, so it is not resizable.
    const QSize client(11850 / TwipsPerPixel, 8205 / TwipsPerPixel);
    window_->setFixedSize(client);
    setFixedSize(client.width(), client.height() + menuBar()->heightForWidth(client.width()));
    // Another program may destroy the window; then the program ends as through "Avsluta".
    whenDestroyedFromOutside(this, [] { QApplication::exit(0); });
    Form_Load();
}

frmMain::~frmMain() = default;

double frmMain::zoom() const {
    return zoom_ ? zoom_->factor() : 1.0;
}

void frmMain::fitInto(QSize available) {
    const QSize client = window_->size();
    const int menu = menuBar()->heightForWidth(client.width());
    // The frame is known once the window manager has framed the window; until then it is taken
    // as none, and the window is fitted again when it becomes known (see event()).
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    // Below a quarter nothing is legible any more; such a screen gets a quarter.
    const double factor =
        std::clamp(std::min(double(available.width() - frame.width()) / client.width(),
                            double(available.height() - frame.height() - menu) / client.height()),
                   0.25, 1.0);
    if (factor == zoom()) {
        return;
    }
    QWidget* focused = window_->focusWidget();
    if (factor == 1.0) {
        // Back to the window as designed: the drawing surface is the central widget again.
        zoom_->releaseContent();
        setCentralWidget(window_);
        window_->show();
        zoom_ = nullptr;
        window_->setDeviceGrid(false);
        Picture2->setDeviceGrid(false);
    } else if (zoom_) {
        zoom_->setFactor(factor);
    } else {
        takeCentralWidget();
        // Out of the window, the drawing surface no longer inherits the window's font.
        window_->setFont(font());
        zoom_ = new ZoomView(window_, factor);
        setCentralWidget(zoom_);
        window_->setDeviceGrid(true);
        Picture2->setDeviceGrid(true);
        // The key list opens as a window of its own, below its field.
        zoom_->placePopup(cboTonart->view()->window());
    }
    const QSize shown = zoom_ ? zoom_->size() : client;
    setFixedSize(shown.width(), shown.height() + menuBar()->heightForWidth(shown.width()));
    // The new central widget takes its place now, not at the next turn of the event loop.
    layout()->activate();
    if (focused) {
        focused->setFocus();
    }
}

void frmMain::fitToScreen() {
    if (QScreen* s = screen()) {
        fitInto(s->availableGeometry().size());
    }
}

bool frmMain::event(QEvent* event) {
    // The frame arrives with the window manager's first move of the window, and another screen
    // may have another size.
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::ScreenChangeInternal:
            fitToScreen();
            break;
        case QEvent::WindowBlocked:
            // Clicks that wait while a box opens are dropped by the toolkit; so are MIDI keys.
            blocked_ = true;
            waitingMidiKeys_.clear();
            break;
        case QEvent::WindowUnblocked:
            blocked_ = false;
            break;
        default:
            break;
    }
    return QMainWindow::event(event);
}

void frmMain::setSoundPlayer(SoundPlayer* sound) {
    session_->setSound(sound);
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
    QButtonGroup* option1Group =
        makeOptionGroup(Frame1, "Option1", optionCaptions, optionPlaces, Option1);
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
    QButtonGroup* optVisaGroup =
        makeOptionGroup(Frame2, "optVisa", visaCaptions, visaPlaces, optVisa);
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
    ReleaseDate = MELVANDA_RELEASE_DATE;
    move(0, 0);
    staff_.NoteX = 7000;
    // A screen too small for the window gets it scaled down, from the first frame on.
    fitToScreen();
    show();
    window_->setDrawWidth(5);
    window_->setPicture(nullptr);
    Option1_Click(2);
    optVisa_Click(2);
    for (int i = 0; i < static_cast<int>(KeyEntries.size()); ++i) {
        cboTonart->insertItem(i, qs(KeyEntries[static_cast<std::size_t>(i)]));
    }
    cboTonart->setCurrentIndex(-1);
    cboTonart->setEditText(qs(KeyEntries[0]));
    Command1->setFocus();
}

int frmMain::selectedDisplayMode() const {
    for (int i = 0; i < 3; ++i) {
        if (optVisa[static_cast<std::size_t>(i)]->isChecked()) {
            return i;
        }
    }
    return 2;
}

ExerciseSettings frmMain::settings() const {
    ExerciseSettings settings;
    settings.keyText = cboTonart->currentText().toStdString();
    for (int i = 0; i < 4; ++i) {
        if (Option1[static_cast<std::size_t>(i)]->isChecked()) {
            settings.range = i;
        }
    }
    settings.sound = chkLjud->isChecked();
    return settings;
}

void frmMain::showRightCount(std::string_view text) {
    Label2->setText(qs(text));
}

void frmMain::showWrongCount(std::string_view text) {
    Label5->setText(qs(text));
}

void frmMain::showFeedback(const Feedback& feedback) {
    if (feedback.lamp) {
        setBackground(Picture1, *feedback.lamp);
    }
    if (feedback.background) {
        setBackground(lblFelRätt, *feedback.background);
    }
    if (feedback.points) {
        lblFelRätt->setFont(controlFont(*feedback.points, true));
    }
    if (feedback.caption) {
        lblFelRätt->setText(qs(*feedback.caption));
    }
}

void frmMain::noteCountRefused() {
    Text1->setFocus();
    Text1->selectAll();
}

void frmMain::Command1_Click() {
    session_->start(Text1->text().toStdString());
}

void frmMain::cboTonart_Click() {
    session_->keyPicked();
}

void frmMain::Option1_Click(int index) {
    session_->rangePicked(index);
}

void frmMain::optVisa_Click(int) {
    panel_.draw(static_cast<DisplayMode>(selectedDisplayMode()));
}

void frmMain::Picture2_MouseDown(int, int, float x, float y) {
    judge(panel_.keyAt(x, y));
    answerWaitingMidiKeys();
}

void frmMain::Picture2_MidiNoteOn(int note) {
    if (blocked_) {
        return;
    }
    waitingMidiKeys_.push_back(note);
    answerWaitingMidiKeys();
}

void frmMain::judge(const ClickedKey& key) {
    // The session lets pending events run while it judges (and while a sound plays); a MIDI key
    // delivered meanwhile waits for its turn instead of being judged inside this one.
    ++answering_;
    session_->answer(key);
    --answering_;
}

void frmMain::answerWaitingMidiKeys() {
    while (answering_ == 0 && !waitingMidiKeys_.empty()) {
        const int note = waitingMidiKeys_.front();
        waitingMidiKeys_.pop_front();
        // Outside an exercise a key the panel does not have has no sound to play.
        if (isPanelMidiKey(note) || state().ExerciseRunning != 0) {
            judge(keyOfMidiNote(note));
        }
    }
}

void frmMain::setMidiKeyboards(const std::vector<std::string>& names) {
    QString text;
    if (!names.empty()) {
        QStringList list;
        for (const std::string& name : names) {
            list << QString::fromStdString(name);
        }
        text = (names.size() == 1 ? QStringLiteral("Ansluten MIDI-klaviatur: ")
                                  : QStringLiteral("Anslutna MIDI-klaviaturer: ")) +
               list.join(QStringLiteral(", "));
    }
    Picture2->setToolTip(text);
    Picture2->setAccessibleDescription(text);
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
