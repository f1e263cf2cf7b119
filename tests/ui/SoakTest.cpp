// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "support/PeakMemory.h"
#include "ui/ResultOrder.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Every window and every object below one, counting tool windows twice; the list's
// lines are not objects.
qsizetype liveObjects() {
    qsizetype n = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        n += 1 + window->findChildren<QObject*>().size();
    return n;
}

}  // namespace

// A long session in one process: every game must leave its line in order, and the
// memory that stays behind per game is printed as figures, not judged.
class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void thousandGamesLeaveThousandSortedLines() {
        constexpr int games = 1000;
        GameWindow g;
        QElapsedTimer clock;
        clock.start();
        long rssAfter10 = 0;
        qsizetype objectsAfter10 = 0;
        QStringList names;
        for (int i = 0; i < games; ++i) {
            // A permutation of the game numbers, so lines land all over the list.
            const QString name = QString("pirate %1").arg(i * 7919 % games);
            names << name;
            g.key(Qt::Key_F2);
            QVERIFY(g.form->raceState().running);
            // Two games in three pass the first checkpoint, so the lines differ in
            // more than the name.
            if (i % 3) {
                g.passFirstCheckpoint();
                QCOMPARE(g.form->raceState().checksPassed, int16_t(1));
            }
            g.playToTimeOut(&name);
            QVERIFY(!g.form->raceState().running);
            // The recording players' log is the test's, not the game's memory.
            g.log.clear();
            if (i + 1 == 10) {
                rssAfter10 = peakResidentKiB();
                objectsAfter10 = liveObjects();
            }
        }
        const long rssAfter1000 = peakResidentKiB();
        // Nothing a game makes may stay behind, not even in reach of a parent, where the
        // leak checker would not see it.
        QCOMPARE(liveObjects(), objectsAfter10);

        const QStringList list = g.highScoreLines();
        QCOMPARE(list.size(), games);
        QVERIFY(std::is_sorted(list.begin(), list.end(), resultLineBefore));
        QStringList listed;
        for (const QString& line : list) listed << line.section(" -- ", 1);
        listed.sort();
        names.sort();
        QCOMPARE(listed, names);

        std::printf(
            "soak: %d games in %.1f s; peak RSS %ld KiB after 10 games, %ld KiB after "
            "%d, %+ld KiB between them\n",
            games, double(clock.elapsed()) / 1000, rssAfter10, rssAfter1000, games,
            rssAfter1000 - rssAfter10);
#ifdef __SANITIZE_ADDRESS__
        std::printf("soak: AddressSanitizer holds freed memory back, so its peak RSS only grows\n");
#endif
    }
};

QTEST_MAIN(SoakTest)
#include "SoakTest.moc"
