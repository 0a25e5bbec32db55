"""Real servers for the tests, started on free 127.0.0.1 ports and stopped by their own pid.

Each server writes its configuration, files and logs into a folder of its own under the
test's work folder and tells the test where it is through environment variables.
Loopback addresses only, in configurations too.
"""
import base64
import hashlib
import os
import secrets
import signal
import socket
import subprocess
import time

LOOPBACK = "127.0.0.1"
# A second loopback address, for a host that is not LOOPBACK.
LOOPBACK2 = "127.0.0.2"
# A third, for a mirror with files of its own.
LOOPBACK3 = "127.0.0.3"


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def windows_path(path):
    """The path as a program under Wine sees it (Wine maps Z: to the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for_port(port, process, log, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"server ended at start (code {process.returncode}):\n{read(log)}")
        try:
            with socket.create_connection((LOOPBACK, port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"server did not listen on port {port}:\n{read(log)}")


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


class Server:
    """Base: subclasses write their files in start() and launch one foreground process."""

    name = ""

    def __init__(self, work):
        self.dir = os.path.join(work, self.name)
        os.makedirs(self.dir, exist_ok=True)
        self.process = None

    def launch(self, args, port, log):
        with open(log, "ab") as out:
            self.process = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        wait_for_port(port, self.process, log)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


NGINX_CONF = """\
daemon off;
master_process on;
worker_processes 1;
{user}
pid {dir}/nginx.pid;
events {{ worker_connections 256; }}
http {{
    log_format bdm '$remote_addr "$request" $status $body_bytes_sent "$http_range" '
                   '"$http_authorization" "$http_host"';
    access_log {dir}/access.log bdm;
    client_body_temp_path {dir}/tmp/body;
    proxy_temp_path {dir}/tmp/proxy;
    fastcgi_temp_path {dir}/tmp/fastcgi;
    uwsgi_temp_path {dir}/tmp/uwsgi;
    scgi_temp_path {dir}/tmp/scgi;
    default_type application/octet-stream;
    sendfile on;
    server {{
        listen {host}:{port};
        root {dir}/www;
        location /auth/ {{
            auth_basic "BDM Test";
            auth_basic_user_file {dir}/htpasswd;
        }}
        # A second realm of the same host, with logins of its own; paced so that a download
        # split in parts has every part asking before the first one reaches the next.
        location /auth2/ {{
            auth_basic "BDM Test 2";
            auth_basic_user_file {dir}/htpasswd2;
            limit_rate 256k;
        }}
        location /slow/ {{ limit_rate 64k; }}
        location /paced/ {{ limit_rate 2m; }}
        location = /r/relative {{ absolute_redirect off; return 302 ../redir-target.bin; }}
        location = /r/absolute {{ return 302 http://{host}:{port}/redir-target.bin; }}
        location = /r/loop {{ absolute_redirect off; return 302 /r/loop2; }}
        location = /r/loop2 {{ absolute_redirect off; return 302 /r/loop; }}
        location = /r/self {{ absolute_redirect off; return 302 /r/self; }}
        location = /r/tohost2 {{ return 302 http://{host2}:{port}/redir-target.bin; }}
        # A redirect without a body, "Content-Length: 0", as other servers send one: the
        # error page of the 302 is an empty answer that keeps the 302's status and Location.
        location ~ ^/r/empty/(.*)$ {{
            error_page 302 /r/nobody;
            return 302 http://{host}:{port}/$1;
        }}
        location = /r/nobody {{ internal; return 200 ""; }}
    }}
    server {{
        listen {host2}:{port};
        root {dir}/www;
    }}
    server {{
        # A small send buffer: what a stopped request had already sent stays small.
        listen {host3}:{port} sndbuf=64k;
        root {dir}/www3;
    }}
}}
"""


def hashed_login(user, password):
    """An htpasswd line; hashed, as nginx reads a plain password only up to a ":"."""
    digest = base64.b64encode(hashlib.sha1(password.encode()).digest()).decode()
    return f"{user}:{{SHA}}{digest}\n"


class Nginx(Server):
    """Static files from BDM_NGINX_ROOT (Range works), /auth/ behind Basic "user:secret"
    (and ODD_LOGINS) with the realm "BDM Test", /auth2/ behind SECOND_REALM_LOGINS only with the
    realm "BDM Test 2" at 256 KiB/s, /slow/ limited to 64 KiB/s and /paced/ to 2 MiB/s per
    connection; the access log names the Range,
    Authorization and Host of each request. /r/relative, /r/absolute (with the port) and
    /r/tohost2 (to the same port on LOOPBACK2, which serves the same root) redirect with 302
    to /redir-target.bin; /r/empty/NAME redirects to /NAME, absolute, with no body
    ("Content-Length: 0"); /r/loop and /r/loop2 redirect to each other, /r/self to itself.
    LOOPBACK3 on the same port serves a root of its own, BDM_NGINX_ROOT3, with a 64 KiB send buffer (the bytes logged for an
    aborted request stay near what the client received)."""

    name = "nginx"
    USER, PASSWORD, REALM = "user", "secret", "BDM Test"
    # Further logins of /auth/ whose characters a URL's user information cannot hold as they
    # are; the login tests name them the same way.
    ODD_LOGINS = (("slash", "pa/ss"), ("query", "pa?ss"), ("at", "x@evil.example/"),
                  ("colon", "pa:ss"), ("percent", "pa%41ss"), ("blank", "pa ss"),
                  ("me/you?", "se:cr@t/"))
    # The logins of /auth2/: typed ones that hold what a URL would write as an escape.
    REALM2 = "BDM Test 2"
    SECOND_REALM_LOGINS = (("second", "%ee"), ("beef", "100%25Beef"))

    def start(self):
        port = free_port()
        d = self.dir
        for sub in ("www/auth", "www/auth2", "www/slow", "www3", "tmp"):
            os.makedirs(os.path.join(d, sub), exist_ok=True)
        with open(os.path.join(d, "htpasswd"), "w") as f:
            f.write(f"{self.USER}:{{PLAIN}}{self.PASSWORD}\n")
            for user, password in self.ODD_LOGINS:
                f.write(hashed_login(user, password))
        with open(os.path.join(d, "htpasswd2"), "w") as f:
            for user, password in self.SECOND_REALM_LOGINS:
                f.write(hashed_login(user, password))
        # Workers run as the starting user so they read whatever the tests write.
        user = "user root;" if os.geteuid() == 0 else ""
        conf = os.path.join(d, "nginx.conf")
        with open(conf, "w") as f:
            f.write(NGINX_CONF.format(dir=d, host=LOOPBACK, host2=LOOPBACK2, host3=LOOPBACK3,
                                      port=port, user=user))
        log = os.path.join(d, "error.log")
        self.launch(["nginx", "-p", d, "-c", conf, "-e", log], port, log)
        return {
            "BDM_NGINX_PORT": str(port),
            "BDM_NGINX_ROOT": windows_path(os.path.join(d, "www")),
            "BDM_NGINX_ROOT3": windows_path(os.path.join(d, "www3")),
            "BDM_NGINX_ACCESS_LOG": windows_path(os.path.join(d, "access.log")),
            "BDM_NGINX_USER": self.USER,
            "BDM_NGINX_PASSWORD": self.PASSWORD,
            "BDM_NGINX_REALM": self.REALM,
            "BDM_NGINX_REALM2": self.REALM2,
        }


TINYPROXY_CONF = """\
Port {port}
Listen {host}
Timeout 600
MaxClients 64
LogFile "{log}"
LogLevel Info
PidFile "{dir}/tinyproxy.pid"
Allow {host}
BasicAuth {user} {password}
DisableViaHeader Yes
"""


class Tinyproxy(Server):
    """An HTTP proxy on loopback that asks for the Basic login "proxyuser:proxysecret" (407
    without it); its log (BDM_TINYPROXY_LOG) names the request line of each request."""

    name = "tinyproxy"
    USER, PASSWORD = "proxyuser", "proxysecret"

    def start(self):
        port = free_port()
        d = self.dir
        log = os.path.join(d, "tinyproxy.log")
        conf = os.path.join(d, "tinyproxy.conf")
        with open(conf, "w") as f:
            f.write(TINYPROXY_CONF.format(port=port, host=LOOPBACK, log=log, dir=d,
                                          user=self.USER, password=self.PASSWORD))
        self.launch(["tinyproxy", "-d", "-c", conf], port, os.path.join(d, "stdout.log"))
        return {
            "BDM_TINYPROXY_PORT": str(port),
            "BDM_TINYPROXY_LOG": windows_path(log),
            "BDM_TINYPROXY_USER": self.USER,
            "BDM_TINYPROXY_PASSWORD": self.PASSWORD,
        }


VSFTPD_CONF = """\
listen=YES
listen_ipv6=NO
listen_address={host}
listen_port={port}
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_root={root}
chroot_local_user=YES
allow_writeable_chroot=YES
pam_service_name=vsftpd
userlist_enable=NO
seccomp_sandbox=NO
secure_chroot_dir={empty}
pasv_enable=YES
port_enable=YES
connect_from_port_20=NO
{pasv_address}
xferlog_enable=YES
xferlog_std_format=NO
log_ftp_protocol=YES
vsftpd_log_file={log}
"""


class Vsftpd(Server):
    """vsftpd for the local user BDM_VSFTPD_USER / BDM_VSFTPD_PASSWORD (a throw-away system
    account made at start and removed at stop), serving BDM_VSFTPD_ROOT, with every command
    logged in BDM_VSFTPD_LOG. A second instance on BDM_VSFTPD_PORT_OTHERPASV serves the same
    folder but names LOOPBACK2 in its 227 replies while listening on LOOPBACK only, with its
    own log BDM_VSFTPD_LOG_OTHERPASV."""

    name = "vsftpd"
    PASSWORD = "ftpsecret"

    def __init__(self, work):
        super().__init__(work)
        self.user = f"bdmftp{os.getpid()}"
        self.user_made = False
        self.processes = []

    def start(self):
        d = self.dir
        root = os.path.join(d, "www")
        empty = os.path.join(d, "empty")
        for sub in (root, empty):
            os.makedirs(sub, exist_ok=True)
        subprocess.run(["useradd", "-M", "-N", "-d", root, "-s", "/bin/sh", self.user],
                       check=True)
        self.user_made = True
        subprocess.run(["chpasswd"], input=f"{self.user}:{self.PASSWORD}\n", text=True,
                       check=True)
        # The tests write the files as root; the user must be able to write its own too.
        os.chmod(root, 0o777)
        env = {"BDM_VSFTPD_ROOT": windows_path(root), "BDM_VSFTPD_USER": self.user,
               "BDM_VSFTPD_PASSWORD": self.PASSWORD}
        for suffix, pasv in (("", ""), ("_OTHERPASV", f"pasv_address={LOOPBACK2}")):
            port = free_port()
            tag = suffix.lower().strip("_") or "main"
            log = os.path.join(d, f"vsftpd-{tag}.log")
            conf = os.path.join(d, f"vsftpd-{tag}.conf")
            with open(conf, "w") as f:
                f.write(VSFTPD_CONF.format(host=LOOPBACK, port=port, root=root, empty=empty,
                                           pasv_address=pasv, log=log))
            self.launch(["vsftpd", conf], port, os.path.join(d, f"stdout-{tag}.log"))
            self.processes.append(self.process)
            env[f"BDM_VSFTPD_PORT{suffix}"] = str(port)
            env[f"BDM_VSFTPD_LOG{suffix}"] = windows_path(log)
        return env

    def stop(self):
        for process in self.processes:
            self.process = process
            super().stop()
        if self.user_made:
            subprocess.run(["userdel", self.user], check=False)


PYFTPDLIB_SCRIPT = """\
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

host, port, root, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
odd_user, odd_password = sys.argv[5], sys.argv[6]


class Handler(FTPHandler):
    # Longer than 75 characters, so it goes out as "220-..." lines and a closing "220 ".
    banner = ("Brio test server for the FTP client of the download manager\\r\\n"
              "2024 notes: this line begins with a digit\\r\\nready")

    def ftp_REST(self, line):
        if self.username == "norest":
            self.respond("502 Command not implemented.")
            return
        return super().ftp_REST(line)

    def respond(self, resp, logfun=None):
        # "early" always hears that the data connection is already open.
        if self.username == "early" and resp.startswith("150 "):
            resp = "125 Data connection already open. Transfer starting."
        return super().respond(resp) if logfun is None else super().respond(resp, logfun)


authorizer = DummyAuthorizer()
for user in ("bdm", "norest", "early"):
    authorizer.add_user(user, password, root, perm="elradfmwMT")
authorizer.add_user(odd_user, odd_password, root, perm="elr")
Handler.authorizer = authorizer
Handler.permit_foreign_addresses = False
server = FTPServer((host, port), Handler)
server.serve_forever()
"""


class Pyftpdlib(Server):
    """pyftpdlib serving BDM_PYFTPDLIB_ROOT to the users "bdm", "norest" (REST answered 502)
    and "early" (125 instead of 150 before every transfer), all with the password
    BDM_PYFTPDLIB_PASSWORD, behind a multi-line banner with a line that begins with digits;
    and, read only, to BDM_PYFTPDLIB_ODD_USER with BDM_PYFTPDLIB_ODD_PASSWORD, whose
    characters a URL's user information cannot hold as they are."""

    name = "pyftpdlib"
    PASSWORD = "pysecret"
    ODD_USER, ODD_PASSWORD = "me/you?", "pa:ss%41@/ x"

    def start(self):
        d = self.dir
        root = os.path.join(d, "www")
        os.makedirs(root, exist_ok=True)
        script = os.path.join(d, "server.py")
        with open(script, "w") as f:
            f.write(PYFTPDLIB_SCRIPT)
        port = free_port()
        # Debian's pyftpdlib is found by Debian's python3, whatever comes first on the PATH.
        self.launch(["/usr/bin/python3", script, LOOPBACK, str(port), root, self.PASSWORD,
                     self.ODD_USER, self.ODD_PASSWORD], port, os.path.join(d, "server.log"))
        return {"BDM_PYFTPDLIB_PORT": str(port), "BDM_PYFTPDLIB_ROOT": windows_path(root),
                "BDM_PYFTPDLIB_PASSWORD": self.PASSWORD,
                "BDM_PYFTPDLIB_ODD_USER": self.ODD_USER,
                "BDM_PYFTPDLIB_ODD_PASSWORD": self.ODD_PASSWORD}


DANTE_CONF = """\
logoutput: {log}
internal: {host} port = {port}
external: {host}
socksmethod: {method}
clientmethod: none
user.privileged: root
user.unprivileged: nobody
client pass {{
    from: 127.0.0.0/8 to: 0.0.0.0/0
}}
socks block {{
    from: 0.0.0.0/0 to: {host}/32 port = {blocked}
    log: error
}}
socks pass {{
    from: 127.0.0.0/8 to: 127.0.0.0/8
    command: connect
    log: error connect
}}
"""


class Dante(Server):
    """Two SOCKS 4/5 servers on loopback: BDM_DANTE_PORT asks for no login,
    BDM_DANTE_AUTH_PORT for the username/password of a throw-away system user
    (BDM_DANTE_USER, BDM_DANTE_PASSWORD) made for the run and removed after it, since dante
    checks system accounts (so it runs as root). Both refuse by rule every connection to
    BDM_DANTE_BLOCKED_PORT on 127.0.0.1 and connect only to 127.0.0.0/8."""

    name = "dante"

    def __init__(self, work):
        super().__init__(work)
        self.processes = []
        self.user = None

    def start(self):
        if os.geteuid() != 0:
            raise RuntimeError("dante's username method checks system accounts: run as root")
        self.user = "bdmsocks" + secrets.token_hex(3)
        password = secrets.token_urlsafe(12)
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin",
                        self.user], check=True)
        subprocess.run(["chpasswd"], input=f"{self.user}:{password}\n", text=True, check=True)
        blocked = free_port()
        ports = {}
        for label, method in (("open", "none"), ("auth", "username")):
            port = free_port()
            log = os.path.join(self.dir, f"{label}.log")
            conf = os.path.join(self.dir, f"{label}.conf")
            with open(conf, "w") as f:
                f.write(DANTE_CONF.format(log=log, host=LOOPBACK, port=port, method=method,
                                          blocked=blocked))
            self.launch(["danted", "-f", conf, "-N", "1",
                         "-p", os.path.join(self.dir, f"{label}.pid")], port, log)
            self.processes.append(self.process)
            ports[label] = port
        return {
            "BDM_DANTE_PORT": str(ports["open"]),
            "BDM_DANTE_AUTH_PORT": str(ports["auth"]),
            "BDM_DANTE_USER": self.user,
            "BDM_DANTE_PASSWORD": password,
            "BDM_DANTE_BLOCKED_PORT": str(blocked),
        }

    def stop(self):
        for process in self.processes:
            self.process = process
            super().stop()
        if self.user:
            subprocess.run(["userdel", self.user], check=False)
            self.user = None


SERVERS = {cls.name: cls for cls in (Nginx, Tinyproxy, Dante, Vsftpd, Pyftpdlib)}
