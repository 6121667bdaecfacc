"""What the benchmarks that start the real application share: a settings
place whose terms are accepted and whose services all lie on this machine,
and a process's processor time."""
import os

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return (int(fields[11]) + int(fields[12])) / TICKS


def write_state(state, configuration_server="http://127.0.0.1:9"):
    """Settings under `state` with the terms accepted, and a configuration
    whose services lie on this machine, so the application starts to its main
    window and sends nothing out. Returns the configuration's path."""
    config = os.path.join(state, ".config", "Vuruvizid")
    os.makedirs(config)
    with open(os.path.join(config, "Vuruvizid.conf"), "w") as settings:
        settings.write("[General]\nterms.acceptedVersion=3\n")
    configuration = os.path.join(state, "configuration.json")
    with open(configuration, "w") as out:
        out.write('{"ACCOUNTSURL": "%s", "MYACCOUNTURL": "https://my.example.test/account",'
                  ' "APPEVENTURL": "", "UPDATEFEEDURL": ""}' % configuration_server)
    return configuration
