"""Prints deb822 deb-src entries for the machine's enabled Debian release entries.

Only entries whose suites name this release's codename are copied, so third-party
repositories that carry no sources are left out.
"""
import glob
import re


def codename():
    for line in open("/etc/os-release"):
        if line.startswith("VERSION_CODENAME="):
            return line.split("=", 1)[1].strip().strip('"')
    return ""


RELEASE = codename()


def of_release(suites):
    return any(s == RELEASE or s.startswith(RELEASE + "-") for s in suites)


def from_deb822(text):
    for stanza in re.split(r"\n\s*\n", text):
        fields = dict(re.findall(r"^([A-Za-z-]+):[ \t]*(.*)$", stanza, re.M))
        if (
            "deb" in fields.get("Types", "").split()
            and of_release(fields.get("Suites", "").split())
            and fields.get("Enabled", "yes").lower() != "no"
        ):
            fields["Types"] = "deb-src"
            yield fields


def from_one_line(text):
    for line in text.splitlines():
        m = re.match(r"^deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)$", line.strip())
        if m and of_release([m.group(3)]):
            fields = {"Types": "deb-src", "URIs": m.group(2), "Suites": m.group(3)}
            if m.group(4):
                fields["Components"] = m.group(4)
            for opt in (m.group(1) or "").strip("[] \t").split():
                key, _, value = opt.partition("=")
                if key == "signed-by":
                    fields["Signed-By"] = value
            yield fields


entries = []
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    if not path.endswith("bdm-deb-src.sources"):
        entries += from_deb822(open(path).read())
for path in glob.glob("/etc/apt/sources.list") + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    entries += from_one_line(open(path).read())

print("\n\n".join("\n".join(f"{k}: {v}" for k, v in e.items()) for e in entries))
