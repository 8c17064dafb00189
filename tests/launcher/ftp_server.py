"""An FTP server on 127.0.0.1 for the update tests and the benchmark.

Serves the folder given as its argument to the user "ftp" with any password,
read only, and prints the port it listens on.
"""
import logging
import sys

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class AnyPassword(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        if not self.has_user(username):
            raise AuthenticationFailed("unknown user")


def main():
    logging.basicConfig(level=logging.WARNING)
    authorizer = AnyPassword()
    authorizer.add_user("ftp", "", sys.argv[1], perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
