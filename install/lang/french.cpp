// French texts, code page 437. "/n" is the panel's line-break mark, not an
// escape; accented letters are single code page bytes.
#include "lang/tables.h"

// Texts are found by position, so an entry added, dropped or moved shifts the meaning of those
// after it, and a short list leaves null pointers at the end. Conversions such as %d, %s and %c
// must keep their order and types, because the arguments are matched to them by place: entry 7
// takes a number, a string, then a character. Some literals are split after an accented byte
// because a hex escape swallows every hex digit that follows: "d\x82" "faut" joined up would read
// \x82fa as one escape. A split is needed before a to f, A to F or a digit.
const char* const french_messages[MESSAGE_COUNT] = {
    /*  0 */ "OK",
    /*  1 */ "Quitter",
    /*  2 */ "Continuer",
    /*  3 */ "Abandonner",
    /*  4 */ "Installer",
    /*  5 */ "Lecteurs",
    /*  6 */ "L'erreur suivante s'est produite /n/n",
    /*  7 */ "Introduire la Disquette %d (contenant le fichier %s) dans le lecteur %c: et cliquer sur continuer.",
    /*  8 */ "Le lecteur %c: (%sMo) a %sKo d'espace libre",
    /*  9 */ "Installer sur",
    /* 10 */ "Minimum - ",
    /* 11 */ "Normal  - ",
    /* 12 */ "Maximum - ",
    /* 13 */ "Ko",
    /* 14 */ "Votre syst\x8Ame",
    /* 15 */ "Minimum",
    /* 16 */ "Recommand\x82",
    /* 17 */ "M\x82moire",
    /* 18 */ "Espace disque libre ",
    /* 19 */ "Dans la liste ci-dessous, s\x82lectionnez le lecteur sur lequel vous souhaitez installer Kestrane./n/nAppuyez sur ENTREE pour s\x82lectionner le lecteur en surbrillance./n/nAppuyez sur ECHAP pour quitter ce programme.",
    /* 20 */
    "Tapez le nom du r\x82pertoire choisi sur %c:/nPour accepter la valeur par d\x82"
    "faut de %s, appuyez sur ENTREE ou tapez le nom de votre r\x82pertoire./n/nVous pouvez modifier le nom \x85 l'aide des touches de direction, SUPPR et INSERE. Appuyez sur ECHAP \x85 tout moment pour effacer le nom entier./n/nApr\x8As avoir tap\x82 le nom souhait\x82, appuyez sur ENTREE pour continuer. Si le r\x82pertoire n'existe pas, il sera cr\x82\x82.",
    /* 21 */
    "S\x82lectionnez la proportion de Kestrane \x85 installer sur disque dur. Plus la proportion de jeu install\x82"
    "e est importante, plus les temps d'arr\x88t seront courts lors du chargement de certaines parties du jeu \x85 partir du CD/nSi vous acceptez le r\x82pertoire indiqu\x82 appuyez sur ENTREE ou cliquez sur le bouton INSTALLER. Si vous appuyez sur ECHAP ou cliquez sur QUITTER, l'installation sera abandonn\x82"
    "e./n/nSi vous n'avez pas suffisamment d'espace disque, vous pouvez quand m\x88me commencer la proc\x82"
    "dure d'installation, car certains lecteurs n'indiquent pas toujours la quantit\x82 exacte d'espace disponible. Il est cependant recommand\x82 de choisir  un lecteur offrant une quantit\x82 plus que suffisante d'espace  libre./n/nSi la m\x82moire est insuffisante, reportez-vous \x85 votre manuel DOS pour savoir comment lib\x82rer de la m\x82moire.",
    /* 22 */ "Installation des fichiers en cours. Vous pouvez interrompre l'installation \x85 tout moment en cliquant sur ABANDONNER. Vous devrez alors supprimer manuellement tous les fichiers ayant \x82t\x82 copi\x82s sur votre disque dur.",
    /* 23 */ "Le r\x82pertoire Kestrane a \x82t\x82 install\x82 sur le disque dur./n/nVous pouvez d\x82marrer le jeu en tapant/n %c:/n CD %s/n KESTR/n/nApr\x8As avoir quitt\x82 ce programme, vous pouvez examiner les fichiers \"readme\" en tapant:/n  README",
    /* 24 */ "Fichier \"%s\" introuvable.",
    /* 25 */
    "Impossible de cr\x82"
    "er le fichier \"%s\".",
    /* 26 */ "Erreur en lecture sur le fichier \"%s\".",
    /* 27 */
    "Erreur en \x82"
    "criture sur le fichier \"%s\".",
    /* 28 */
    "Impossible de cr\x82"
    "er le r\x82pertoire \"%s\".",
    /* 29 */ "Impossible de trouver un lecteur ad\x82quat pour installer le programme.",
    /* 30 */
    "Installation abandonn\x82"
    "e ",
    /* 31 */
    "Le fichier d\x82"
    "compact\x82, %s comporte une erreur CRC",
    /* 32 */ "Erreur en lecture du fichier compact\x82 %s.",
    /* 33 */ "Impossible d'allouer de la m\x82moire \x85 l'espace de travail ",
};
