// The second instance's part of a sign-in, alone: hands the redirect address
// to the instance listening at the socket, as the application does when the
// desktop starts it with the address.
//     account_redirect_forwarder <socket path> <redirect address>
#include "account/SignInRedirectChannel.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const QUrl redirect = QUrl::fromEncoded(QByteArray(argv[2]), QUrl::StrictMode);
    return SignInRedirectChannel::forward(redirect, QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
