// BufferingSettingsDialog offscreen: its controls and texts, the fields and
// sliders kept equal, the predicted time, and what "Set" and "Cancel" leave in
// the shared record.
#include "../../core/buffering/lock_holder.h"

#include "buffering/buffering_state.h"
#include "measure/shared_data.h"
#include "catalog/catalog.h"
#include "catalog/screen_keys.h"
#include "ui/buffering/settings_dialog.h"
#include "ui/gui_operator.h"
#include "ui/number_edit.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/screen_texts.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace tavimo;
using namespace tavimo::ui;

// Each private slot runs as one test, with init before it and cleanup after it; prepare then
// dialog give every test a dialog on a freshly stored record.
class SettingsDialogTest : public QObject {
    Q_OBJECT

    measure::SharedData shared;
    // Rebuilt by each prepare on `shared`, so no test sees another's stored values; the lock test
    // holds `shared.bufferLock`, which this record works with.
    std::unique_ptr<buffering::BufferingRecord> record;
    // Handed to both the form and the dialog, so any message either one raises goes through the
    // hook set in init.
    GuiOperator op;
    // The text of every message the operator was asked to show, emptied before each test; the lock
    // test expects exactly one, the Set/Cancel test none.
    QStringList messages;

    // The record as the screen leaves it: a controller of `maxPoints` points.
    void prepare(int maxPoints, int points, int rate, int trigger, int applicationMode = 0, int triggerType = 0)
    {
        record = std::make_unique<buffering::BufferingRecord>(shared);
        // The record is changed by editing a copy and storing it whole, the way the screen leaves
        // it before the dialog opens.
        auto s = record->copy();
        QVERIFY(s);
        s->maxPoints = maxPoints;
        s->bufferPoints = points;
        s->bufferRate = rate;
        s->triggerPoint = trigger;
        s->applicationMode = applicationMode;
        s->triggerType = triggerType;
        QVERIFY(record->store(*s));
    }
    std::unique_ptr<BufferingSettingsDialog> dialog()
    {
        // No form means no dialog: the result is then null, which the first test checks with
        // QVERIFY(d).
        auto form = buffering::BufferingSettingsForm::open(*record, op);
        return form ? std::make_unique<BufferingSettingsDialog>(*form, *record, op) : nullptr;
    }
    template <class T>
    static T* get(QWidget* w, const char* name)
    {
        // Finds the control by its object name among all descendants of `w`; null when no child
        // has that name and type.
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // A value typed into a field and passed on as the field's notification.
    static void enter(QWidget* w, const char* field, int value)
    {
        // The value is set first, and then the field's changed signal is emitted by hand, the
        // notification the dialog handles after a typed entry.
        auto* e = get<UNumberEdit>(w, field);
        e->SetValue(value);
        Q_EMIT e->changed();
    }

private Q_SLOTS:
    void init()
    {
        messages.clear();
        // Records each text and answers nothing, so no test waits on a modal box.
        op.setMessageHook([this](QuestionKind, const QString& text) -> std::optional<shell::Answer> {
            messages << text;
            return std::nullopt;
        });
    }
    // The catalog is one shared instance and the first test switches it to English, so each test
    // ends by putting Japanese back.
    void cleanup() { shell::Catalog::instance().setLanguage(shell::Language::Japanese); }

    void controlsAndTextsInBothLanguages()
    {
        prepare(50000, 10000, 4, 1);
        for (auto lang : {shell::Language::English, shell::Language::Japanese}) {
            shell::Catalog::instance().setLanguage(lang);
            auto d = dialog();
            QVERIFY(d);
            // Returns the screen keys that found no text; joining them names them in the failure.
            const QStringList missing = applyScreenTexts(d.get(), shell::form::kBufferingSettings);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
            const bool en = lang == shell::Language::English;
            QCOMPARE(d->windowTitle(), en ? QString("Data buffering setting") : qs("データバッファリング設定"));
            QCOMPARE(get<QPushButton>(d.get(), "BitBtn1")->text(), en ? QString("Set") : qs("設　定"));
            QCOMPARE(get<RadioGroup>(d.get(), "RadioGroup1")->items().value(1),
                     en ? QString("Internal trigger") : qs("内部トリガ"));
            QCOMPARE(get<QLabel>(d.get(), "Label2")->toolTip(),
                     en ? QString("Prediction time of buffering") : qs("予測バッファリング時間です"));
        }
    }

    // With 10000 points at rate 4 the predicted time reads 1000; points 1 at rate 1 turns it into
    // "?".
    void opensWithTheRecordAndPredictsTheTime()
    {
        prepare(50000, 10000, 4, 1);
        auto d = dialog();
        // The points slider's range comes from maxPoints (50000), while the trigger slider's range
        // is the current point count (10000).
        QCOMPARE(get<QSlider>(d.get(), "TrackBar3")->maximum(), 50000);
        QCOMPARE(get<QSlider>(d.get(), "TrackBar3")->value(), 10000);
        QCOMPARE(get<UNumberEdit>(d.get(), "UNumberEdit3")->text(), QString("10000"));
        QCOMPARE(get<QSlider>(d.get(), "TrackBar1")->value(), 4);
        QCOMPARE(get<QSlider>(d.get(), "TrackBar2")->maximum(), 10000);
        QCOMPARE(get<QLabel>(d.get(), "Label2")->text(), QString("1000"));
        QCOMPARE(get<RadioGroup>(d.get(), "RadioGroup1")->itemIndex(), 0);
        // With application mode 0 and trigger type 0 the trigger choice shows item 0 and cannot be
        // changed.
        QVERIFY(!get<RadioGroup>(d.get(), "RadioGroup1")->isEnabled());

        // A field entry moves its slider too: UNumberEdit3 set to 1 leaves TrackBar3 at 1.
        enter(d.get(), "UNumberEdit3", 1);
        enter(d.get(), "UNumberEdit1", 1);
        QCOMPARE(get<QLabel>(d.get(), "Label2")->text(), QString("?"));
        QCOMPARE(get<QSlider>(d.get(), "TrackBar3")->value(), 1);
    }

    // maxPoints 5000 lies below the stored 10000 points, so the slider, its value and the field's
    // maximum are all cut to 5000, and Set stores 5000 with trigger type 1.
    void capacityAndRotationModeShapeTheControls()
    {
        prepare(5000, 10000, 4, 1, 2, 0);
        auto d = dialog();
        QCOMPARE(get<QSlider>(d.get(), "TrackBar3")->maximum(), 5000);
        QCOMPARE(get<QSlider>(d.get(), "TrackBar3")->value(), 5000);
        QCOMPARE(get<UNumberEdit>(d.get(), "UNumberEdit3")->spec().max, 5000.0);
        QCOMPARE(get<RadioGroup>(d.get(), "RadioGroup1")->itemIndex(), 1); // internal in rotation mode
        QTest::mouseClick(get<QPushButton>(d.get(), "BitBtn1"), Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(record->copy()->triggerType, 1);
        QCOMPARE(record->copy()->bufferPoints, 5000);
    }

    // Trigger point 80 of 100 points: moving the points slider to 50 lowers the trigger range to
    // 50 and pulls the trigger down to 50 in both slider and field; 50 points at rate 4 predict 5.
    void fewerPointsClampTheTriggerPointInBothControls()
    {
        prepare(50000, 100, 4, 80);
        auto d = dialog();
        QCOMPARE(get<QSlider>(d.get(), "TrackBar2")->value(), 80);
        get<QSlider>(d.get(), "TrackBar3")->setValue(50); // the slider moves its field
        QCOMPARE(get<UNumberEdit>(d.get(), "UNumberEdit3")->text(), QString("50"));
        QCOMPARE(get<QSlider>(d.get(), "TrackBar2")->maximum(), 50);
        QCOMPARE(get<QSlider>(d.get(), "TrackBar2")->value(), 50);
        QCOMPARE(get<UNumberEdit>(d.get(), "UNumberEdit2")->text(), QString("50"));
        QCOMPARE(get<UNumberEdit>(d.get(), "UNumberEdit2")->spec().max, 50.0);
        QCOMPARE(get<QLabel>(d.get(), "Label2")->text(), QString("5"));
    }

    void setStoresTheSlidersCancelStoresNothing()
    {
        prepare(50000, 10000, 4, 1);
        const auto before = record->copy();
        // The same changes, closed with `button`.
        const auto editAndClose = [this](const char* button) {
            auto d = dialog();
            enter(d.get(), "UNumberEdit3", 2000);
            enter(d.get(), "UNumberEdit1", 8);
            // Set on the slider alone, with no field notification; after the entry of 2000 points
            // the trigger range reaches 2000, so 300 fits, and Set still stores it.
            get<QSlider>(d.get(), "TrackBar2")->setValue(300);
            QTest::mouseClick(get<QPushButton>(d.get(), button), Qt::LeftButton);
            return d->result();
        };
        QCOMPARE(editAndClose("BitBtn2"), int(QDialog::Rejected));
        // Cancel leaves every parameter as it was before the dialog opened.
        QCOMPARE(record->copy()->parameters(), before->parameters());
        QCOMPARE(editAndClose("BitBtn1"), int(QDialog::Accepted));
        const auto after = record->copy();
        QCOMPARE(after->bufferPoints, 2000);
        QCOMPARE(after->bufferRate, 8);
        QCOMPARE(after->triggerPoint, 300);
        QCOMPARE(after->triggerType, 0);
        QVERIFY(messages.isEmpty());
    }

    // Set is clicked while this test holds the buffer lock: the dialog closes as Rejected, one
    // message is shown, and the record keeps its earlier values.
    void setWithoutTheLockClosesAsCancelled()
    {
        prepare(50000, 10000, 4, 1);
        const auto before = record->copy();
        auto d = dialog();
        enter(d.get(), "UNumberEdit3", 2000);
        {
            // The lock is released at the end of this scope, before the record is read back.
            bufferingtest::LockHolder held(shared.bufferLock);
            QTest::mouseClick(get<QPushButton>(d.get(), "BitBtn1"), Qt::LeftButton);
        }
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(record->copy()->parameters(), before->parameters());
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
