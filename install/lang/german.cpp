// German texts, code page 437. "/n" is the panel's line-break mark, not an
// escape; accented letters are single code page bytes.
#include "lang/tables.h"

// Supplies the German wording of the installer's messages as an array looked up by position, so
// the order of the entries is their meaning and the numbers in front of them are only a reading
// aid. Adjacent string literals join into one entry: a lost comma merges two messages and moves
// every later one down by an index. Some words are split because a hex escape swallows every hex
// digit after it: "m\x94" must close before "chten", or the c would join the escape. The extern
// declaration in tables.h gives this const array external linkage, so other sources can link to
// it.
const char* const german_messages[MESSAGE_COUNT] = {
    /*  0 */ "OK",
    /*  1 */ "Ende",
    /*  2 */ "Weiter",
    /*  3 */ "Abbrechen",
    /*  4 */ "Installation",
    /*  5 */ "Laufwerk",
    /*  6 */ "Folgender Fehler ist aufgetreten/n/n",
    /*  7 */ "Diskette %d (Diskette mit Datei %s) in Laufwerk %c: einlegen und auf WEITER klicken.",
    /*  8 */ "Laufwerk %c: (%sM) hat %sK frei",
    /*  9 */ "Installieren auf",
    /* 10 */ "Mindest - ",
    /* 11 */ "Normal  - ",
    /* 12 */ "Schnell - ",
    /* 13 */ "KB",
    /* 14 */ "Ihr System",
    /* 15 */ "Minimum",
    /* 16 */ "Empfohlen",
    /* 17 */ "Memory",
    /* 18 */ "Festplattenspeicher",
    /* 19 */
    "W\x84hlen Sie eines der unten aufgef\x81hrten Laufwerke aus, auf das Sie Orlaven installieren m\x94"
    "chten./n/nMit der RETURN-Taste w\x84hlen Sie das momentan angezeigte Laufwerk aus./n/nSie k\x94nnen dieses Programm durch die ESC-Taste verlassen.",
    /* 20 */
    "Geben Sie den Namen des Verzeichnisses ein, das Sie verwenden m\x94"
    "chten %c:/nUm die Voreinstellung von %s zu behalten, dr\x81"
    "cken Sie RETURN oder geben Sie den Namen Ihres Verzeichnisses an./n/nSie k\x94nnen den Namen mittels der Cursortasten ver\x84ndern, zusammen mit den Tasten ENTF und EINFG. Durch das Dr\x81"
    "cken von ESC k\x94nnen Sie den kompletten Namen l\x94schen./n/nWenn Sie mit dem Namen zufrieden sind, dr\x81"
    "cken Sie RETURN zum Weitermachen. Falls das Verzeichnis noch nicht existiert, wird es automatisch angelegt.",
    /* 21 */
    "Entscheiden Sie, wie viele Orlaven-Dateien auf Ihrer Festplatte installiert werden soll. Installieren Sie mehr, dann sind die Pausen beim Zugriff auf die CD k\x81rzer. Wenn Sie das angezeigte Verzeichnis verwenden m\x94"
    "chten, k\x94nnen Sie entweder RETURN dr\x81"
    "cken, oder auf das INSTALLATIONs Icon klicken. Durch die ESC-Taste oder das Anklicken des ENDE-Icons k\x94nnen Sie die Installation abbrechen./nWenn Sie nicht gen\x81gend Platz auf der Festplatte zur Verf\x81gung haben, k\x94nnen Sie das Programm dennoch installieren, da einige Festplatten keine exakten Daten \x81"
    "ber den noch verf\x81gbaren Speicherplatz angeben. Wir empfehlen ihn jedoch ein Laufwerk anzugeben, das \x81"
    "ber ausreichend Platz verf\x81gt./nWenn Ihr Arbeitsspeicher nicht ausreicht, um Orlaven zu starten, schlagen Sie bitte in Ihrem DOS Handbuch f\x81r nutzliche Hinweise diesbzgl. nach.",
    /* 22 */ "Die Dateien werden momentan installiert. Sie k\x94nnen diesen Vorgang zu jeder Zeit unterbrechen, wenn Sie ABBRECHEN anklicken. Sollten Sie dies tun, m\x81ssen Sie jedoch alle bereits installierten Dateien von Hand l\x94schen.",
    /* 23 */ "Das Orlaven Verzeichnis wurde auf Ihrer Festplatte angelegt./n/nGeben Sie folgendes ein, um das Spiel zu starten:/n %c:/n CD %s/n ORLAVEN/n/nDie readme-Dateien (Dateien, die Die lesen sollten) k\x94nnen Sie nach dem Verlassen dieses Programms lesen, indem Sie folgendes eintippen:/n  README",
    /* 24 */
    "\x99"
    "ffnen der Archiv-Datei nicht m\x94glich \"%s\"",
    /* 25 */ "Erstellen der Datei nicht m\x94glich \"%s\"",
    /* 26 */ "File error reading from file \"%s\".",
    /* 27 */ "File error writing to file \"%s\".",
    /* 28 */ "Erstellung des Verzeichnisses nicht m\x94glich \"%s\"",
    /* 29 */ "Es gibt kein passendes Laufwerk zum Installieren",
    /* 30 */ "Installation abgebrochen",
    /* 31 */ "Die entpackte Datei hat einen CRC Fehler",
    /* 32 */ "Archiv-Datei \"%s\" hat falsches Format",
    /* 33 */ "Lokalisieren des Speichers zum Arbeiten nicht m\x94glich",
};
