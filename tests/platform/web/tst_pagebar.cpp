// The strip above a page as the user sees it: however many lines come, it shows a few,
// keeps open questions in sight, folds the rest into "N more", and lets a page's lines go
// with the page while download lines stay.
#include "platform/web/PageBar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using quillstow::platform::web::PageBar;

namespace {

// The texts of the labels on the screen, top first.
QStringList shownLines(const PageBar& bar)
{
    QList<const QLabel*> labels;
    for (const QLabel* label : bar.findChildren<QLabel*>()) {
        if (label->isVisible())
            labels.append(label);
    }
    const auto top = [&](const QLabel* label) { return label->mapTo(&bar, QPoint()).y(); };
    std::sort(labels.begin(), labels.end(), [&](const QLabel* a, const QLabel* b) { return top(a) < top(b); });
    QStringList texts;
    for (const QLabel* label : labels)
        texts.append(label->text());
    return texts;
}

QPushButton* shownButton(const PageBar& bar, const QString& caption)
{
    for (QPushButton* button : bar.findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == caption)
            return button;
    }
    return nullptr;
}

// A bar in a shown window, laid out as on the screen.
struct Shown {
    Shown()
    {
        window.resize(500, 400);
        bar = new PageBar(&window);
        bar->setGeometry(0, 0, 500, 400);
        window.show();
    }
    void settle() const { QTest::qWait(0); }
    QWidget window;
    PageBar* bar = nullptr;
};

} // namespace

class tst_PageBar final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsThreeLinesAndFoldsTheRest_data();
    void showsThreeLinesAndFoldsTheRest();
    void dismissAllAnswersQuestionsAndKeepsRunningDownloads();
    void aWaitingQuestionStaysInSight();
    void leavingThePageTakesItsLinesOnly();
};

void tst_PageBar::showsThreeLinesAndFoldsTheRest_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("three") << 3 << QStringList{QStringLiteral("line 1"), QStringLiteral("line 2"), QStringLiteral("line 3")};
    QTest::newRow("four") << 4 << QStringList{QStringLiteral("line 2"), QStringLiteral("line 3"), QStringLiteral("line 4"), QStringLiteral("1 more")};
    QTest::newRow("sixty") << 60 << QStringList{QStringLiteral("line 58"), QStringLiteral("line 59"), QStringLiteral("line 60"), QStringLiteral("57 more")};
}

void tst_PageBar::showsThreeLinesAndFoldsTheRest()
{
    QFETCH(int, added);
    QFETCH(QStringList, shown);
    Shown view;
    for (int i = 1; i <= added; ++i)
        view.bar->addLine(QStringLiteral("line %1").arg(i))->addDismiss();
    view.settle();
    QCOMPARE(view.bar->isVisible(), added > 0);
    QCOMPARE(shownLines(*view.bar), shown);
    // However many lines come, the bar takes no more room than four of them.
    if (added > 3) {
        const int four = view.bar->sizeHint().height();
        for (int i = 0; i < 20; ++i)
            view.bar->addLine(QStringLiteral("more"))->addDismiss();
        view.settle();
        QCOMPARE(view.bar->sizeHint().height(), four);
    }
}

void tst_PageBar::dismissAllAnswersQuestionsAndKeepsRunningDownloads()
{
    Shown view;
    bool cancelled = false;
    PageBar::Line* question = view.bar->addLine(QStringLiteral("Go on?"));
    question->addButton(QStringLiteral("OK"), [] {});
    question->waitFor([&] { cancelled = true; });
    PageBar::Line* download = view.bar->addLine(QStringLiteral("Downloading \"a.zip\""), PageBar::Kind::Download);
    download->addButton(QStringLiteral("Cancel"), [] {});
    for (int i = 0; i < 4; ++i)
        view.bar->addLine(QStringLiteral("said %1").arg(i))->addDismiss();
    view.settle();
    QVERIFY(shownLines(*view.bar).contains(QStringLiteral("3 more")));

    shownButton(*view.bar, QStringLiteral("Dismiss all"))->click();
    view.settle();
    QVERIFY(cancelled);
    QCOMPARE(shownLines(*view.bar), QStringList{QStringLiteral("Downloading \"a.zip\"")});
}

void tst_PageBar::aWaitingQuestionStaysInSight()
{
    Shown view;
    PageBar::Line* question = view.bar->addLine(QStringLiteral("Your name?"));
    question->addButton(QStringLiteral("OK"), [] {});
    question->waitFor([] {});
    for (int i = 0; i < 5; ++i)
        view.bar->addLine(QStringLiteral("said %1").arg(i))->addDismiss();
    view.settle();
    QCOMPARE(shownLines(*view.bar), (QStringList{QStringLiteral("Your name?"), QStringLiteral("said 3"),
                                                 QStringLiteral("said 4"), QStringLiteral("3 more")}));
    QVERIFY(shownButton(*view.bar, QStringLiteral("OK")));
}

void tst_PageBar::leavingThePageTakesItsLinesOnly()
{
    Shown view;
    bool answered = false;
    PageBar::Line* question = view.bar->addLine(QStringLiteral("Still there?"));
    question->waitFor([&] { answered = true; });
    view.bar->addLine(QStringLiteral("Saved \"a.zip\""), PageBar::Kind::Download)->addDismiss();
    view.bar->addLine(QStringLiteral("hello"))->addDismiss();
    view.bar->leavePage();
    view.settle();
    QVERIFY(answered);
    QCOMPARE(shownLines(*view.bar), QStringList{QStringLiteral("Saved \"a.zip\"")});
    shownButton(*view.bar, QStringLiteral("Dismiss"))->click();
    view.settle();
    QVERIFY(!view.bar->isVisible());
}

QTEST_MAIN(tst_PageBar)
#include "tst_pagebar.moc"
