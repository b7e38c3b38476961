<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AddonsDialog</name>
    <message>
        <source>Giants patch 1.4</source>
        <translation>Parche 1.4 de Giants</translation>
    </message>
    <message>
        <source>: patch 1.4 missing</source>
        <translation>: falta el parche 1.4</translation>
    </message>
    <message>
        <source>Whether or not you&apos;ve got important addons</source>
        <translation>¿Tienes los add-ons importantes?</translation>
    </message>
    <message>
        <source>PMS map pack 1 (1 additional map)</source>
        <translation>Pack PMS 1 (1 mapa más)</translation>
    </message>
    <message>
        <source>Unofficial map pack 1 (24 maps)</source>
        <translation>Pack no oficial 1 (24 mapas)</translation>
    </message>
    <message>
        <source>GMM (for playing usermade maps)</source>
        <translation>GMM (para mapas de usuarios)</translation>
    </message>
    <message>
        <source>You can get Giants stuff from these sites:</source>
        <translation>Encontrarás todo para Giants en estos sitios:</translation>
    </message>
    <message>
        <source>Get rid of censorship in US version</source>
        <translation>Quitar la censura de la versión de EE. UU.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation>Reanalizar</translation>
    </message>
    <message>
        <source>Download -&gt;</source>
        <translation>Descargar -&gt;</translation>
    </message>
    <message>
        <source>: missing</source>
        <translation>: falta</translation>
    </message>
    <message>
        <source>: present</source>
        <translation>: presente</translation>
    </message>
    <message>
        <source>: missing (required!)</source>
        <translation>: falta (¡necesario!)</translation>
    </message>
    <message>
        <source>Giants: not found</source>
        <translation>Giants: no encontrado</translation>
    </message>
    <message>
        <source>Choose its folder...</source>
        <translation>Elegir su carpeta...</translation>
    </message>
    <message>
        <source>: not known</source>
        <translation>: desconocido</translation>
    </message>
    <message>
        <source>You&apos;ve got a censored Giants version with Delphi wearing a top?

Help is just a click away!

So do you really want me to remove the censoring?

(note that the international Giants version is not censored;
they censored the US version to get a lower ESRB rating)</source>
        <translation>¿Tienes una versión censurada de Giants en la que Delphi lleva top?

¡La solución está a un clic!

¿De verdad quieres que quite la censura?

(la versión internacional de Giants no está censurada;
la de EE. UU. se censuró para obtener una clasificación ESRB más baja)</translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 de %2 jugadores</translation>
    </message>
    <message>
        <source>A slot is free on %1</source>
        <translation>Hay una plaza libre en %1</translation>
    </message>
    <message>
        <source>%1 answers again</source>
        <translation>%1 vuelve a responder</translation>
    </message>
    <message>
        <source>%1 plays on %2</source>
        <translation>%1 juega en %2</translation>
    </message>
    <message>
        <source>Map: %1</source>
        <translation>Mapa: %1</translation>
    </message>
    <message>
        <source>%1 (and %2 more)</source>
        <translation>%1 (y %2 más)</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>y %1 más</translation>
    </message>
</context>
<context>
    <name>BandTexts</name>
    <message>
        <source>%1 / ? players</source>
        <translation>%1 / ? jugadores</translation>
    </message>
    <message>
        <source>%1 / %2 players</source>
        <translation>%1 / %2 jugadores</translation>
    </message>
    <message>
        <source>slot</source>
        <translation>plaza</translation>
    </message>
    <message>
        <source>slot %1</source>
        <translation>plaza %1</translation>
    </message>
    <message>
        <source>frags</source>
        <translation>frags</translation>
    </message>
    <message numerus="yes">
        <source>%n frag</source>
        <translation>
            <numerusform>%n frag</numerusform>
            <numerusform>%n frags</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frags</source>
        <translation>
            <numerusform>%n frag</numerusform>
            <numerusform>%n frags</numerusform>
        </translation>
    </message>
    <message>
        <source>deaths</source>
        <translation>muertes</translation>
    </message>
    <message numerus="yes">
        <source>%n death</source>
        <translation>
            <numerusform>%n muerte</numerusform>
            <numerusform>%n muertes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n deaths</source>
        <translation>
            <numerusform>%n muerte</numerusform>
            <numerusform>%n muertes</numerusform>
        </translation>
    </message>
    <message>
        <source>ping</source>
        <translation>ping</translation>
    </message>
    <message>
        <source>ping %1 ms</source>
        <translation>ping %1 ms</translation>
    </message>
</context>
<context>
    <name>Counts</name>
    <message numerus="yes">
        <source>%n frame captured</source>
        <translation>
            <numerusform>%n trama capturada</numerusform>
            <numerusform>%n tramas capturadas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frames captured</source>
        <translation>
            <numerusform>%n trama capturada</numerusform>
            <numerusform>%n tramas capturadas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n dropped by the kernel</source>
        <translation>
            <numerusform>, %n descartada por el núcleo</numerusform>
            <numerusform>, %n descartadas por el núcleo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP reply from port 8911</source>
        <translation>
            <numerusform>, %n respuesta UDP del puerto 8911</numerusform>
            <numerusform>, %n respuestas UDP del puerto 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP replies from port 8911</source>
        <translation>
            <numerusform>, %n respuesta UDP del puerto 8911</numerusform>
            <numerusform>, %n respuestas UDP del puerto 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants reply</source>
        <translation>
            <numerusform>, %n respuesta de Giants</numerusform>
            <numerusform>, %n respuestas de Giants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants replies</source>
        <translation>
            <numerusform>, %n respuesta de Giants</numerusform>
            <numerusform>, %n respuestas de Giants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n server</source>
        <translation>
            <numerusform>, %n servidor</numerusform>
            <numerusform>, %n servidores</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n servers</source>
        <translation>
            <numerusform>, %n servidor</numerusform>
            <numerusform>, %n servidores</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing seen yet: %1.</source>
        <translation>Nada recibido todavía: %1.</translation>
    </message>
    <message>
        <source>
No reply of a Giants server in the capture file so far.</source>
        <translation>
De momento, ninguna respuesta de un servidor de Giants en el archivo de captura.</translation>
    </message>
    <message>
        <source>
Check the adapter: -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Revisa el adaptador: -D los lista, -i NOMBRE elige otro; el permiso de captura: setcap cap_net_raw=eip en vantorel-capture; y si algo aquí consulta los servidores, como hace la pantalla multijugador del juego.</translation>
    </message>
    <message>
        <source>
Check the adapter (&quot;%1&quot; now): -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Revisa el adaptador (ahora &quot;%1&quot;): -D los lista, -i NOMBRE elige otro; el permiso de captura: setcap cap_net_raw=eip en vantorel-capture; y si algo aquí consulta los servidores, como hace la pantalla multijugador del juego.</translation>
    </message>
    <message>
        <source>
Frames come, but no Giants server&apos;s reply among them: is anything here querying the Giants servers?</source>
        <translation>
Llegan tramas, pero ninguna respuesta de un servidor de Giants entre ellas: ¿hay algo aquí que consulte los servidores de Giants?</translation>
    </message>
    <message>
        <source>
Query mode is on; no server has answered yet: check the names asked and that UDP to port 8911 gets out.</source>
        <translation>
El modo de consulta está activo; ningún servidor ha respondido aún: revisa los nombres consultados y que el UDP al puerto 8911 salga.</translation>
    </message>
    <message>
        <source>
Query mode asks the servers itself: the Servers button, --query HOST, --servers FILE, --lan, or today&apos;s servers from the community&apos;s list: --master, or &quot;Ask the community server list&quot; in Options.</source>
        <translation>
El modo de consulta pregunta a los servidores por sí mismo: el botón Servidores, --query HOST, --servers ARCHIVO, --lan, o los servidores de hoy de la lista de la comunidad: --master, o &quot;Consultar la lista de la comunidad&quot; en Opciones.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Join</source>
        <translation>Unirse</translation>
    </message>
</context>
<context>
    <name>EmptyState</name>
    <message>
        <source>Tried: reading the capture file.</source>
        <translation>Intentado: leer el archivo de captura.</translation>
    </message>
    <message>
        <source>Tried: no capture, there is no adapter to capture on.</source>
        <translation>Intentado: sin captura, no hay ningún adaptador en el que capturar.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, running.</source>
        <translation>Intentado: captura en &quot;%1&quot;, en marcha.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which did not start.</source>
        <translation>Intentado: captura en &quot;%1&quot;, que no se ha iniciado.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, not allowed: %2</source>
        <translation>Intentado: captura en &quot;%1&quot;, no permitida: %2</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which failed: %2</source>
        <translation>Intentado: captura en &quot;%1&quot;, que ha fallado: %2</translation>
    </message>
    <message>
        <source>No server was asked: the list of servers to ask is empty.</source>
        <translation>No se ha consultado ningún servidor: la lista de servidores a consultar está vacía.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 y %2 más</translation>
    </message>
    <message numerus="yes">
        <source>Asked %n server: %1.</source>
        <translation>
            <numerusform>Se ha consultado %n servidor: %1.</numerusform>
            <numerusform>Se han consultado %n servidores: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Asked %n servers: %1.</source>
        <translation>
            <numerusform>Se ha consultado %n servidor: %1.</numerusform>
            <numerusform>Se han consultado %n servidores: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 in &quot;%2&quot;</source>
        <translation>%1 en &quot;%2&quot;</translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n server is hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Ningún servidor en esta vista; %n servidor está oculto: %1 (y en &quot;%2&quot;).</numerusform>
            <numerusform>Ningún servidor en esta vista; %n servidores están ocultos: %1 (y en &quot;%2&quot;).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n servers are hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Ningún servidor en esta vista; %n servidor está oculto: %1 (y en &quot;%2&quot;).</numerusform>
            <numerusform>Ningún servidor en esta vista; %n servidores están ocultos: %1 (y en &quot;%2&quot;).</numerusform>
        </translation>
    </message>
    <message>
        <source>The community server list was not asked.</source>
        <translation>No se ha consultado la lista de servidores de la comunidad.</translation>
    </message>
    <message>
        <source>The community server list was asked and could not be read.</source>
        <translation>Se ha consultado la lista de servidores de la comunidad, pero no se ha podido leer.</translation>
    </message>
    <message>
        <source>The community server list is asked.</source>
        <translation>Se está consultando la lista de servidores de la comunidad.</translation>
    </message>
    <message>
        <source>Ask the community list</source>
        <translation>Consultar la lista de la comunidad</translation>
    </message>
    <message>
        <source>Add a server...</source>
        <translation>Añadir un servidor...</translation>
    </message>
    <message>
        <source>How to allow capture</source>
        <translation>Cómo permitir la captura</translation>
    </message>
</context>
<context>
    <name>GameFolder</name>
    <message>
        <source>no game folder was given</source>
        <translation>no se ha indicado ninguna carpeta del juego</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no folder on this system</source>
        <translation>&quot;%1&quot; no designa ninguna carpeta en este sistema</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>&quot;%1&quot; no es una carpeta</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read: %2</source>
        <translation>&quot;%1&quot; no se puede leer: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not exist</source>
        <translation>&quot;%1&quot; no existe</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no %2 (looked for %3, in any letter case)</source>
        <translation>&quot;%1&quot; no contiene %2 (se buscó %3, con cualquier uso de mayúsculas y minúsculas)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has %2 but no %3 (looked for %4, in any letter case)</source>
        <translation>&quot;%1&quot; contiene %2 pero no %3 (se buscó %4, con cualquier uso de mayúsculas y minúsculas)</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Right-click games to join or watch them.</source>
        <translation>Haz clic derecho en una partida para unirte o seguirla.</translation>
    </message>
    <message>
        <source>A joinable Giants server</source>
        <translation>Un servidor de Giants al que puedes unirte</translation>
    </message>
    <message>
        <source>A server you can&apos;t join (reason is shown)</source>
        <translation>Un servidor al que no puedes unirte (se indica el motivo)</translation>
    </message>
    <message>
        <source>A joinable Giants server playing a GMM map
(if you&apos;ve got GMM installed - if not that server is shown under not joinable)</source>
        <translation>Un servidor de Giants al que puedes unirte, con un mapa de GMM
(si tienes GMM - si no, ese servidor aparece entre aquellos a los que no puedes unirte)</translation>
    </message>
    <message>
        <source>An outdated server - most likely it&apos;s dead and not joinable any more</source>
        <translation>Un servidor caducado - lo más probable es que esté apagado y ya no puedas unirte</translation>
    </message>
    <message>
        <source>Each face stands for a team of that race</source>
        <translation>Cada cara representa un equipo de esa raza</translation>
    </message>
    <message>
        <source>Big blue text stands for original PMS maps (here: Lost World)</source>
        <translation>El texto grande azul indica los mapas PMS originales (aquí: Mundo Perdido)</translation>
    </message>
    <message>
        <source>Capture the Smartie</source>
        <translation>Captura el Smartie</translation>
    </message>
    <message>
        <source>Base build</source>
        <translation>Construcción de base</translation>
    </message>
    <message>
        <source>Full base</source>
        <translation>Base completa</translation>
    </message>
    <message>
        <source>Party house only (opposite of Full Base)</source>
        <translation>Solo Party House (lo contrario de Base completa)</translation>
    </message>
    <message>
        <source>Defend the base</source>
        <translation>Defiende la base</translation>
    </message>
    <message>
        <source>Unknown game type</source>
        <translation>Modo de juego desconocido</translation>
    </message>
    <message>
        <source>The following add-ons are known to this tool:</source>
        <translation>Este programa conoce los siguientes add-ons:</translation>
    </message>
    <message>
        <source>GMM (Giants Mod Manager): required for usermade maps but not for those in the following 2 map packs</source>
        <translation>GMM (Giants Mod Manager): necesario para los mapas de usuarios, salvo los de los 2 packs siguientes</translation>
    </message>
    <message>
        <source>PMS map pack 1: contains the &quot;Mecc vs. Mecc VI&quot; map by the authors of Giants</source>
        <translation>Pack de mapas PMS 1: contiene el mapa &quot;Mecc vs. Mecc VI&quot; de los autores de Giants</translation>
    </message>
    <message>
        <source>Unofficial map pack 1: contains 24 maps made by various authors</source>
        <translation>Pack de mapas no oficial 1: contiene 24 mapas de varios autores</translation>
    </message>
    <message>
        <source>(3/1) before a player&apos;s name: frags/deaths; Options can add the slot and the ping</source>
        <translation>(3/1) antes del nombre de un jugador: frags/muertes; en Opciones puedes añadir la plaza y el ping</translation>
    </message>
</context>
<context>
    <name>HistoryPlot</name>
    <message>
        <source>No replies kept yet</source>
        <translation>Aún no hay respuestas guardadas</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>No se ha podido escribir %1: %2</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Historial de %1</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Guardar como CSV...</translation>
    </message>
    <message>
        <source>Save as JSON...</source>
        <translation>Guardar como JSON...</translation>
    </message>
    <message>
        <source>Save as JSON</source>
        <translation>Guardar como JSON</translation>
    </message>
    <message>
        <source>Save as CSV</source>
        <translation>Guardar como CSV</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>Archivos JSON (*.json)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Archivos CSV (*.csv)</translation>
    </message>
    <message numerus="yes">
        <source>%n replies kept</source>
        <translation>
            <numerusform>%n respuesta guardada</numerusform>
            <numerusform>%n respuestas guardadas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n older replies were dropped, the last of them from %1, to keep the history within its share of memory</source>
        <translation>
            <numerusform>; se ha descartado %n respuesta más antigua, de las %1, para mantener el historial dentro de su parte de memoria</numerusform>
            <numerusform>; se han descartado %n respuestas más antiguas, la última de las %1, para mantener el historial dentro de su parte de memoria</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Join</name>
    <message>
        <source>This game is full.
</source>
        <translation>Esta partida está llena.
</translation>
    </message>
    <message>
        <source>This server is using an outdated Giants version.
</source>
        <translation>Este servidor usa una versión antigua de Giants.
</translation>
    </message>
    <message>
        <source>This server is using a newer Giants version than yours. Update your game to join it.
</source>
        <translation>Este servidor usa una versión de Giants más reciente que la tuya. Actualiza el juego para unirte.
</translation>
    </message>
    <message>
        <source>This server does not allow new players.
</source>
        <translation>Este servidor no admite jugadores nuevos.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the PMS map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>No tienes el pack de mapas PMS 1, que usa este servidor. Haz clic en &quot;Add-ons&quot; y descárgalo primero.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the unofficial map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>No tienes el pack de mapas no oficial 1, que usa este servidor. Haz clic en &quot;Add-ons&quot; y descárgalo primero.
</translation>
    </message>
    <message>
        <source>This is a GMM game but you don&apos;t have GMM installed. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Es una partida de GMM, pero no tienes GMM instalado. Haz clic en &quot;Add-ons&quot; y descárgalo primero.
</translation>
    </message>
    <message>
        <source>This server does not seem to be existing any more.
</source>
        <translation>Parece que este servidor ya no existe.
</translation>
    </message>
    <message>
        <source>
Do you really want to join that server?</source>
        <translation>
¿De verdad quieres unirte a ese servidor?</translation>
    </message>
    <message>
        <source>The game could not be started.
</source>
        <translation>No se ha podido iniciar el juego.
</translation>
    </message>
</context>
<context>
    <name>ListAccessible</name>
    <message>
        <source>no team</source>
        <translation>sin equipo</translation>
    </message>
    <message>
        <source>team %1</source>
        <translation>equipo %1</translation>
    </message>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 de %2 jugadores</translation>
    </message>
    <message>
        <source>Server list</source>
        <translation>Lista de servidores</translation>
    </message>
    <message>
        <source>%1, did not answer, last asked at %2</source>
        <translation>%1, no ha respondido, última consulta a las %2</translation>
    </message>
</context>
<context>
    <name>ListDrawing</name>
    <message>
        <source>Did not answer; last asked at %1.</source>
        <translation>No ha respondido; última consulta a las %1.</translation>
    </message>
</context>
<context>
    <name>ListFilterBar</name>
    <message>
        <source>Search servers, maps, players (Ctrl+F)</source>
        <translation>Buscar servidores, mapas, jugadores (Ctrl+F)</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Ordenar por</translation>
    </message>
    <message>
        <source>First heard</source>
        <translation>Llegada</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Jugadores</translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation>Latencia</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Mapa</translation>
    </message>
    <message>
        <source>Not full</source>
        <translation>No lleno</translation>
    </message>
    <message>
        <source>Not empty</source>
        <translation>No vacío</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open</source>
        <translation>Abiertos</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Cerrados</translation>
    </message>
    <message>
        <source>Outdated</source>
        <translation>Caducados</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source> - replay finished</source>
        <translation> - reproducción terminada</translation>
    </message>
    <message>
        <source> - replay stopped</source>
        <translation> - reproducción interrumpida</translation>
    </message>
    <message>
        <source>The capture file &quot;%1&quot; could not be read to its end:
%2</source>
        <translation>No se ha podido leer el archivo de captura &quot;%1&quot; hasta el final:
%2</translation>
    </message>
    <message>
        <source> - only asking the servers, not listening</source>
        <translation> - solo se consultan los servidores, sin escuchar</translation>
    </message>
    <message>
        <source>Capture is not allowed: %1; only asking the servers.</source>
        <translation>La captura no está permitida: %1; solo se consultan los servidores.</translation>
    </message>
    <message>
        <source>Capture failed: %1; only asking the servers.</source>
        <translation>La captura ha fallado: %1; solo se consultan los servidores.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Addons</source>
        <translation>Add-ons</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Servidores</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Buscar...</translation>
    </message>
    <message>
        <source>Search servers, maps and players (Ctrl+F)</source>
        <translation>Buscar servidores, mapas y jugadores (Ctrl+F)</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Unirse a una dirección...</translation>
    </message>
    <message>
        <source>Join a server by its address (Ctrl+J)</source>
        <translation>Unirse a un servidor por su dirección (Ctrl+J)</translation>
    </message>
</context>
<context>
    <name>MissingGame</name>
    <message>
        <source>The game folder %1.</source>
        <translation>La carpeta del juego %1.</translation>
    </message>
    <message>
        <source>Giants was not found. The list works without it; to join a game, choose its folder in &quot;Addons&quot;.</source>
        <translation>No se ha encontrado Giants. La lista funciona sin él; para unirte a una partida, elige su carpeta en &quot;Add-ons&quot;.</translation>
    </message>
    <message>
        <source>Giants was not found on this machine, so this game cannot be joined yet.
</source>
        <translation>No se ha encontrado Giants en este equipo, así que aún no puedes unirte a esta partida.
</translation>
    </message>
    <message>
        <source>
Do you want to choose the folder Giants is installed in (the one that holds Giants.exe)?</source>
        <translation>
¿Quieres elegir la carpeta en la que está instalado Giants (la que contiene Giants.exe)?</translation>
    </message>
    <message>
        <source>That folder does not hold the game: %1.

Do you want to choose another?</source>
        <translation>Esa carpeta no contiene el juego: %1.

¿Quieres elegir otra?</translation>
    </message>
    <message>
        <source>Choose the Giants folder</source>
        <translation>Elegir la carpeta de Giants</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Hide host on dedicated servers</source>
        <translation>Ocultar el host si es dedicado</translation>
    </message>
    <message>
        <source>Show player frags</source>
        <translation>Mostrar frags</translation>
    </message>
    <message>
        <source>Show player deaths</source>
        <translation>Mostrar muertes</translation>
    </message>
    <message>
        <source>Show player ping</source>
        <translation>Mostrar ping</translation>
    </message>
    <message>
        <source>Show player index</source>
        <translation>Mostrar plaza</translation>
    </message>
    <message>
        <source>Desktop alerts: a free slot, a server back, a friend</source>
        <translation>Avisos: plaza libre, servidor que vuelve, amigo</translation>
    </message>
    <message>
        <source>Friends, one name a line:</source>
        <translation>Amigos, un nombre por línea:</translation>
    </message>
    <message>
        <source>Ask the community server list</source>
        <translation>Consultar la lista de la comunidad</translation>
    </message>
    <message>
        <source>Giants to join with:</source>
        <translation>Giants con el que unirse:</translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>No Giants was found. Choose the folder that holds Giants.exe.</source>
        <translation>No se ha encontrado Giants. Elige la carpeta que contiene Giants.exe.</translation>
    </message>
    <message>
        <source>%1
Started by %2</source>
        <translation>%1
Iniciado por %2</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
</context>
<context>
    <name>ServerActions</name>
    <message>
        <source>Join address...</source>
        <translation>Unirse a una dirección...</translation>
    </message>
    <message>
        <source>Join address</source>
        <translation>Unirse a una dirección</translation>
    </message>
    <message>
        <source>Server address (address or address:port):</source>
        <translation>Dirección del servidor (dirección o dirección:puerto):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server address.
Type it as 1.2.3.4 or 1.2.3.4:8911.</source>
        <translation>&quot;%1&quot; no es una dirección de servidor.
Escríbela como 1.2.3.4 o 1.2.3.4:8911.</translation>
    </message>
    <message>
        <source>%1 has not answered, so it cannot be checked and joined.</source>
        <translation>%1 no ha respondido, así que no se puede comprobar ni unirse a él.</translation>
    </message>
    <message>
        <source>%1 did not answer, so it cannot be joined.</source>
        <translation>%1 no ha respondido, así que no puedes unirte a él.</translation>
    </message>
</context>
<context>
    <name>ServerListDialog</name>
    <message>
        <source>Servers to ask</source>
        <translation>Servidores a consultar</translation>
    </message>
    <message>
        <source>Vantorel asks these servers. Address or name, :port if not 8911:</source>
        <translation>Vantorel consulta estos servidores. Dirección o nombre, :puerto si no es 8911:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>already in the list</source>
        <translation>ya está en la lista</translation>
    </message>
</context>
<context>
    <name>ServerListView</name>
    <message>
        <source>Join this game</source>
        <translation>Unirse a esta partida</translation>
    </message>
    <message>
        <source>Watch this game</source>
        <translation>Seguir esta partida</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Historial...</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Copiar dirección</translation>
    </message>
    <message>
        <source>Refresh this server</source>
        <translation>Actualizar este servidor</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Unirse a una dirección...</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>version 1.0</source>
        <translation>versión 1.0</translation>
    </message>
    <message>
        <source>Servers show as they answer; tick the community list in Options</source>
        <translation>Los servidores salen al responder; la lista de la comunidad, en Opciones</translation>
    </message>
</context>
<context>
    <name>WatchBar</name>
    <message>
        <source>History...</source>
        <translation>Historial...</translation>
    </message>
</context>
</TS>
