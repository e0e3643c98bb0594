// recsim: runs the recorder simulator on 127.0.0.1 until interrupted, for scripted and manual
// tests of the backup tool. It prints the bound ports first, so a script can start it on port 0.
#include "CRecorderSimulator.h"
#include "CReplyCorpus.h"
#include "CSimulatorFaultNames.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

// Exit status: 0 after a stop signal or a written corpus, 1 when the corpus cannot be written or
// the simulator cannot listen, 2 for an unknown fault name.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("recsim");
    QCommandLineParser parser;
    parser.setApplicationDescription("Recorder simulator on 127.0.0.1: serves the .ssf files of a "
                                     "site folder (yyyymmdd/hhmmssCCD.ssf) over the recorder protocol.");
    parser.addHelpOption();
    const QCommandLineOption folder("folder", "Site folder to serve.", "dir");
    const QCommandLineOption port("port", "Recorder port (0: any free port).", "n", "0");
    const QCommandLineOption webPort("web-port", "Web port (0: any free port, -1: none).", "n", "0");
    const QCommandLineOption user("user", "Account user name.", "name", "admin");
    const QCommandLineOption password("password", "Account password (default empty).", "text", "");
    const QCommandLineOption cameras("cameras", "Camera count (above 32: 64-channel forms).", "n", "16");
    const QCommandLineOption sync("multi-sync", "VOD_MULTI_SYNC_VER of the device information.", "n", "3");
    const QCommandLineOption chunk("chunk", "File copy payload per chunk (0: the largest).", "bytes", "65536");
    const QCommandLineOption fault("fault", QString("One fault: %1.")
                                   .arg(QString::fromStdString(CSimulatorFaultNames::list())), "name", "none");
    const QCommandLineOption value("fault-value", "Number the fault uses (0: its default).", "n", "0");
    const QCommandLineOption code("fault-code", "Request code a body fault applies to (hex).", "code", "0");
    const QCommandLineOption noBasic("no-basic-auth", "The web service does not ask for the account.");
    const QCommandLineOption corpus("write-corpus", "Write seeds for the reply fuzzer into dir and exit.", "dir");
    parser.addOptions({folder, port, webPort, user, password, cameras, sync, chunk, fault, value, code, noBasic,
                       corpus});
    // process() ends the program itself for --help and for options it does not know, so the code
    // below only sees a command line that parsed.
    parser.process(app);

    // Corpus mode returns before the simulator options are read, so no port is opened and the
    // other options have no effect.
    if (parser.isSet(corpus)) {
        std::string error;
        if (!CReplyCorpus::write(parser.value(corpus).toStdString(), &error)) {
            std::fprintf(stderr, "recsim: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    // toInt gives 0 for text that is not a number, so "--port abc" acts like port 0 and takes any
    // free port.
    CRecorderSimulator::Options o;
    o.folder = parser.value(folder).toStdString();
    o.port = parser.value(port).toInt();
    o.httpPort = parser.value(webPort).toInt();
    o.user = parser.value(user).toStdString();
    o.password = parser.value(password).toStdString();
    o.cameras = parser.value(cameras).toInt();
    o.multiSyncVersion = parser.value(sync).toInt();
    o.chunkSize = parser.value(chunk).toInt();
    o.httpBasicAuth = !parser.isSet(noBasic);
    // The name is checked before anything starts, so a mistyped fault stops the run instead of
    // serving without it.
    if (!CSimulatorFaultNames::parse(parser.value(fault).toStdString(), &o.fault.kind)) {
        std::fprintf(stderr, "recsim: unknown fault \"%s\" (one of: %s)\n",
                     qPrintable(parser.value(fault)), CSimulatorFaultNames::list().c_str());
        return 2;
    }
    o.fault.value = parser.value(value).toLongLong();
    // Read in base 16: "1F" becomes 31.
    o.fault.code = parser.value(code).toUInt(nullptr, 16);

    // Wait for the stopSignals on this thread only; the simulator's thread must not take them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the signal mask of the thread that makes it, so this has to come
    // before the simulator starts its own. A signal that arrives during startup stays pending
    // until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CRecorderSimulator simulator(o);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "recsim: cannot listen: %s\n", error.c_str());
        return 1;
    }
    // The ports are asked for after start, because with port 0 the number is known only once the
    // socket is bound.
    std::printf("recsim: recorder 127.0.0.1:%d web 127.0.0.1:%d\n", simulator.port(),
                simulator.httpPort());
    // Output to a pipe is held in a buffer, and sigwait blocks next; without the flush a script
    // would wait for the ports in vain.
    std::fflush(stdout);

    int received = 0;
    // Which of the two signals came makes no difference, both lead to the same orderly stop.
    sigwait(&stopSignals, &received);
    // Stopped before the violations are read, so that the list is printed once serving has ended.
    // Violations go to stderr and leave the exit status at 0.
    simulator.stop();
    for (const auto& v : simulator.violations())
        std::fprintf(stderr, "recsim: %s\n", v.c_str());
    return 0;
}
