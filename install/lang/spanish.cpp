// Spanish texts, code page 437. "/n" is the panel's line-break mark, not an
// escape; accented letters are single code page bytes.
#include "lang/tables.h"

// Holds the Spanish wording in the same numbered slots as the other language tables, so a message
// must keep its index even where two texts are equal, as 1 and 3 are here. Placeholders are filled
// by position: message 7 expects a number, a string and a character in that order, and a rewording
// that swaps them would mismatch its arguments. MESSAGE_COUNT fixes the size: one entry too many
// does not compile, while one too few leaves a null pointer at the end. Literals break after an
// accent when the next letter is a to f, as in "gustar\xA1" "a".
const char* const spanish_messages[MESSAGE_COUNT] = {
    /*  0 */ "OK",
    /*  1 */ "Abortar",
    /*  2 */ "Continuar",
    /*  3 */ "Abortar",
    /*  4 */ "Instalar",
    /*  5 */ "Unidad",
    /*  6 */ "El siguiente error ha ocurrido/n/n",
    /*  7 */ "Insertar disco %d (disco con archivo %s) en la unidad %c: y pulsa en continuar.",
    /*  8 */ "Unidad %c: (%sM) tiene %sK libres",
    /*  9 */ "Instalar en",
    /* 10 */ "M\xA1nimo - ",
    /* 11 */ "Normal - ",
    /* 12 */ "Grande - ",
    /* 13 */ "K",
    /* 14 */ "Tu sistema",
    /* 15 */ "Minimo",
    /* 16 */ "Recomendado",
    /* 17 */ "Memoria",
    /* 18 */ "Espacio libre en disco",
    /* 19 */ "Elige una de las unidades de la lista siguiente para instalar Kestrane./n/nPulsando la tecla INTRO eliges la unidad actualmente iluminada./n/nPuedes salir de este programa pulsando ESC.",
    /* 20 */
    "Teclea el nombre del directorio que te gustar\xA1"
    "a usar en %c:/nPara aceptar %s por defecto pulsa INTRO, o teclea tu nombre de directorio./n/nPuedes editar el nombre usando los cursores, junto con SUPR e INSERT. Pulsando ESC en cualquier momento borra el nombre entero./n/nUna vez que tengas el nombre, pulsa INTRO para continuar. Si el directorio no existiera, ser\xA1"
    "a creado.",
    /* 21 */
    "Elige cu\xA0nto Kestrane quieres instalar en tu disco duro. Instalar m\xA0s acortar\xA0 las pausas de acceso al CD./nSi est\xA0s de acuerdo con el directorio que se muestra puedes pulsar INTRO o hacer click sobre el bot\xA2n de INSTALAR. Pulsando ESC, o haciendo click sobre el bot\xA2n ABORTAR abandonar\xA0s la instalaci\xA2n. Si no tienes suficiente espacio en el disco, a\xA3n as\xA1 te permitir\xA0 comenzar el proceso de instalaci\xA2n ya que algunas unidades no indican la cantidad de espacio libre. A\xA3n as\xA1, recomendamos usar una unidad que tenga m\xA0s que suficiente espacio libre./n/nSi tienes insuficiente memoria debr\xA1"
    "as dirigirte a tu manual del DOS para averiguar c\xA2mo liberar m\xA0s memoria.",
    /* 22 */ "Los archivos est\xA0n siendo instaldos. Puedes parar este proceso en cualquier momento pulsando sobre ABORTAR, pero si lo haces tendr\xA0s que borrar manualmente cualquier archivo ya copiado en tu disco duro.",
    /* 23 */
    "El directorio Kestrane ha sido creado en tu disco duro./n/nPuedes ejecutar el juego tecleando/n %c:/n CD %s/n KESTR/n/nHay ficheros 'l\x82"
    "eme' que pueden ser vistos despu\x82s de abandonar este programa, tecleando:/n  README",
    /* 24 */ "Incapaz de encontrar fichero \"%s\".",
    /* 25 */ "Incapaz de crear fichero \"%s\".",
    /* 26 */ "Error de lectura de fichero \"%s\".",
    /* 27 */ "Error de fichero escribiendo \"%s\".",
    /* 28 */ "Incapaz de crear el directorio \"%s\".",
    /* 29 */ "Incapaz de encontrar una unidad para instalar el programa.",
    /* 30 */ "Instalaci\xA2n interrumpida",
    /* 31 */ "El fichero descomprimido %s tiene un error CRC",
    /* 32 */ "Error de lectura en el fichero  comprimido %s.",
    /* 33 */ "Incapaz de configurar memoria para trabajo",
};
