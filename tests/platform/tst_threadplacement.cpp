// A helper thread kept off its starter's processor: it may run on every other processor its
// starter may use, and where there is no other, it is left as it was.

#include "platform/threadplacement.h"

#include <QTest>

#include <future>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

class TestThreadPlacement : public QObject
{
    Q_OBJECT

#ifdef __linux__
    cpu_set_t original_;
#endif

private slots:
    void initTestCase()
    {
#ifdef __linux__
        QCOMPARE(pthread_getaffinity_np(pthread_self(), sizeof original_, &original_), 0);
#else
        QSKIP("threads are placed this way on Linux only");
#endif
    }

    void cleanup()
    {
#ifdef __linux__
        pthread_setaffinity_np(pthread_self(), sizeof original_, &original_);
#endif
    }

    void helperRunsOnTheStartersOtherProcessors_data()
    {
        QTest::addColumn<int>("starterProcessors");
        QTest::newRow("starter on two processors") << 2;
        QTest::newRow("starter on three processors") << 3;
        QTest::newRow("starter on one processor") << 1;
    }

    void helperRunsOnTheStartersOtherProcessors()
    {
#ifdef __linux__
        QFETCH(int, starterProcessors);
        // The starter is pinned to the first processors it may use; a new thread inherits them.
        cpu_set_t starter;
        CPU_ZERO(&starter);
        constexpr std::size_t kSetSize = CPU_SETSIZE;
        for (std::size_t cpu = 0; cpu < kSetSize && CPU_COUNT(&starter) < starterProcessors;
             ++cpu) {
            if (CPU_ISSET(cpu, &original_))
                CPU_SET(cpu, &starter);
        }
        if (CPU_COUNT(&starter) < starterProcessors)
            QSKIP("this machine gives the test too few processors");
        QCOMPARE(pthread_setaffinity_np(pthread_self(), sizeof starter, &starter), 0);

        std::promise<void> placed;
        std::promise<cpu_set_t> seen;
        std::thread helper([started = placed.get_future(), &seen]() mutable {
            started.wait();
            cpu_set_t own;
            CPU_ZERO(&own);
            pthread_getaffinity_np(pthread_self(), sizeof own, &own);
            seen.set_value(own);
        });
        const int before = sched_getcpu();
        KeepOffCallersProcessor(helper);
        const int after = sched_getcpu();
        placed.set_value();
        const cpu_set_t helperProcessors = seen.get_future().get();
        helper.join();

        cpu_set_t outside;
        CPU_XOR(&outside, &helperProcessors, &starter);
        CPU_AND(&outside, &outside, &helperProcessors);
        QVERIFY2(CPU_COUNT(&outside) == 0, "the helper may run where its starter may not");
        if (starterProcessors == 1) {
            QVERIFY(CPU_EQUAL(&helperProcessors, &starter));
        } else {
            QCOMPARE(CPU_COUNT(&helperProcessors), starterProcessors - 1);
            // The starter may have moved during the call; the processor kept free is one it
            // ran on.
            cpu_set_t kept;
            CPU_XOR(&kept, &helperProcessors, &starter);
            // sched_getcpu gives -1 where it cannot tell, which is in no set.
            const auto keeps = [&kept](int cpu) {
                return cpu >= 0 && CPU_ISSET(static_cast<std::size_t>(cpu), &kept);
            };
            QVERIFY(CPU_COUNT(&kept) == 1 && (keeps(before) || keeps(after)));
        }
#endif
    }
};

QTEST_GUILESS_MAIN(TestThreadPlacement)
#include "tst_threadplacement.moc"
