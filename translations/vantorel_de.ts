<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AddonsDialog</name>
    <message>
        <source>Giants patch 1.4</source>
        <translation>Giants-Patch 1.4</translation>
    </message>
    <message>
        <source>: patch 1.4 missing</source>
        <translation>: Patch 1.4 fehlt</translation>
    </message>
    <message>
        <source>Whether or not you&apos;ve got important addons</source>
        <translation>Ob du die wichtigen Addons hast</translation>
    </message>
    <message>
        <source>PMS map pack 1 (1 additional map)</source>
        <translation>PMS-Kartenpaket 1 (1 weitere Karte)</translation>
    </message>
    <message>
        <source>Unofficial map pack 1 (24 maps)</source>
        <translation>Inoff. Kartenpaket 1 (24 Karten)</translation>
    </message>
    <message>
        <source>GMM (for playing usermade maps)</source>
        <translation>GMM (für selbst gebaute Karten)</translation>
    </message>
    <message>
        <source>You can get Giants stuff from these sites:</source>
        <translation>Alles für Giants gibt es auf diesen Seiten:</translation>
    </message>
    <message>
        <source>Get rid of censorship in US version</source>
        <translation>Zensur der US-Version entfernen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation>Neu suchen</translation>
    </message>
    <message>
        <source>Download -&gt;</source>
        <translation>Download -&gt;</translation>
    </message>
    <message>
        <source>: missing</source>
        <translation>: fehlt</translation>
    </message>
    <message>
        <source>: present</source>
        <translation>: vorhanden</translation>
    </message>
    <message>
        <source>: missing (required!)</source>
        <translation>: fehlt (nötig!)</translation>
    </message>
    <message>
        <source>Giants: not found</source>
        <translation>Giants: nicht gefunden</translation>
    </message>
    <message>
        <source>Choose its folder...</source>
        <translation>Ordner wählen...</translation>
    </message>
    <message>
        <source>: not known</source>
        <translation>: unbekannt</translation>
    </message>
    <message>
        <source>You&apos;ve got a censored Giants version with Delphi wearing a top?

Help is just a click away!

So do you really want me to remove the censoring?

(note that the international Giants version is not censored;
they censored the US version to get a lower ESRB rating)</source>
        <translation>Du hast eine zensierte Giants-Version, in der Delphi ein Oberteil trägt?

Hilfe ist nur einen Klick entfernt!

Soll die Zensur wirklich entfernt werden?

(die internationale Giants-Version ist nicht zensiert;
nur die US-Version wurde für eine niedrigere ESRB-Einstufung zensiert)</translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 von %2 Spielern</translation>
    </message>
    <message>
        <source>A slot is free on %1</source>
        <translation>Ein Platz ist frei auf %1</translation>
    </message>
    <message>
        <source>%1 answers again</source>
        <translation>%1 antwortet wieder</translation>
    </message>
    <message>
        <source>%1 plays on %2</source>
        <translation>%1 spielt auf %2</translation>
    </message>
    <message>
        <source>Map: %1</source>
        <translation>Karte: %1</translation>
    </message>
    <message>
        <source>%1 (and %2 more)</source>
        <translation>%1 (und %2 weitere)</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
</context>
<context>
    <name>BandTexts</name>
    <message>
        <source>%1 / ? players</source>
        <translation>%1 / ? Spieler</translation>
    </message>
    <message>
        <source>%1 / %2 players</source>
        <translation>%1 / %2 Spieler</translation>
    </message>
    <message>
        <source>slot</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>slot %1</source>
        <translation>Platz %1</translation>
    </message>
    <message>
        <source>frags</source>
        <translation>Frags</translation>
    </message>
    <message numerus="yes">
        <source>%n frag</source>
        <translation>
            <numerusform>%n Frag</numerusform>
            <numerusform>%n Frags</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frags</source>
        <translation>
            <numerusform>%n Frag</numerusform>
            <numerusform>%n Frags</numerusform>
        </translation>
    </message>
    <message>
        <source>deaths</source>
        <translation>Tode</translation>
    </message>
    <message numerus="yes">
        <source>%n death</source>
        <translation>
            <numerusform>%n Tod</numerusform>
            <numerusform>%n Tode</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n deaths</source>
        <translation>
            <numerusform>%n Tod</numerusform>
            <numerusform>%n Tode</numerusform>
        </translation>
    </message>
    <message>
        <source>ping</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>ping %1 ms</source>
        <translation>Ping %1 ms</translation>
    </message>
</context>
<context>
    <name>Counts</name>
    <message numerus="yes">
        <source>%n frame captured</source>
        <translation>
            <numerusform>%n Frame mitgeschnitten</numerusform>
            <numerusform>%n Frames mitgeschnitten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frames captured</source>
        <translation>
            <numerusform>%n Frame mitgeschnitten</numerusform>
            <numerusform>%n Frames mitgeschnitten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n dropped by the kernel</source>
        <translation>
            <numerusform>, %n vom Kernel verworfen</numerusform>
            <numerusform>, %n vom Kernel verworfen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP reply from port 8911</source>
        <translation>
            <numerusform>, %n UDP-Antwort von Port 8911</numerusform>
            <numerusform>, %n UDP-Antworten von Port 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP replies from port 8911</source>
        <translation>
            <numerusform>, %n UDP-Antwort von Port 8911</numerusform>
            <numerusform>, %n UDP-Antworten von Port 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants reply</source>
        <translation>
            <numerusform>, %n Giants-Antwort</numerusform>
            <numerusform>, %n Giants-Antworten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants replies</source>
        <translation>
            <numerusform>, %n Giants-Antwort</numerusform>
            <numerusform>, %n Giants-Antworten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n server</source>
        <translation>
            <numerusform>, %n Server</numerusform>
            <numerusform>, %n Server</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n servers</source>
        <translation>
            <numerusform>, %n Server</numerusform>
            <numerusform>, %n Server</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing seen yet: %1.</source>
        <translation>Noch nichts gesehen: %1.</translation>
    </message>
    <message>
        <source>
No reply of a Giants server in the capture file so far.</source>
        <translation>
Bisher keine Antwort eines Giants-Servers in der Mitschnittdatei.</translation>
    </message>
    <message>
        <source>
Check the adapter: -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Prüfe den Adapter: -D listet sie auf, -i NAME wählt einen anderen; das Recht zum Mitschneiden: setcap cap_net_raw=eip auf vantorel-capture; und ob hier etwas die Server fragt, wie es der Mehrspieler-Bildschirm des Spiels tut.</translation>
    </message>
    <message>
        <source>
Check the adapter (&quot;%1&quot; now): -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Prüfe den Adapter (jetzt „%1“): -D listet sie auf, -i NAME wählt einen anderen; das Recht zum Mitschneiden: setcap cap_net_raw=eip auf vantorel-capture; und ob hier etwas die Server fragt, wie es der Mehrspieler-Bildschirm des Spiels tut.</translation>
    </message>
    <message>
        <source>
Frames come, but no Giants server&apos;s reply among them: is anything here querying the Giants servers?</source>
        <translation>
Es kommen Frames, aber keine Antwort eines Giants-Servers darunter: fragt hier überhaupt etwas die Giants-Server?</translation>
    </message>
    <message>
        <source>
Query mode is on; no server has answered yet: check the names asked and that UDP to port 8911 gets out.</source>
        <translation>
Der Abfragemodus ist an; noch hat kein Server geantwortet: prüfe die gefragten Namen und ob UDP zu Port 8911 hinausgeht.</translation>
    </message>
    <message>
        <source>
Query mode asks the servers itself: the Servers button, --query HOST, --servers FILE, --lan, or today&apos;s servers from the community&apos;s list: --master, or &quot;Ask the community server list&quot; in Options.</source>
        <translation>
Im Abfragemodus fragt das Programm die Server selbst: der Knopf „Server“, --query HOST, --servers DATEI, --lan, oder die heutigen Server aus der Liste der Community: --master, oder „Serverliste der Community fragen“ in den Optionen.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Join</source>
        <translation>Beitreten</translation>
    </message>
</context>
<context>
    <name>EmptyState</name>
    <message>
        <source>Tried: reading the capture file.</source>
        <translation>Versucht: die Mitschnittdatei zu lesen.</translation>
    </message>
    <message>
        <source>Tried: no capture, there is no adapter to capture on.</source>
        <translation>Versucht: kein Mitschnitt, es gibt keinen Adapter dafür.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, running.</source>
        <translation>Versucht: Mitschnitt auf „%1“, läuft.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which did not start.</source>
        <translation>Versucht: Mitschnitt auf „%1“, der nicht startete.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, not allowed: %2</source>
        <translation>Versucht: Mitschnitt auf „%1“, nicht erlaubt: %2</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which failed: %2</source>
        <translation>Versucht: Mitschnitt auf „%1“, fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>No server was asked: the list of servers to ask is empty.</source>
        <translation>Kein Server wurde gefragt: die Liste der zu fragenden Server ist leer.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 und %2 weitere</translation>
    </message>
    <message numerus="yes">
        <source>Asked %n server: %1.</source>
        <translation>
            <numerusform>%n Server gefragt: %1.</numerusform>
            <numerusform>%n Server gefragt: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Asked %n servers: %1.</source>
        <translation>
            <numerusform>%n Server gefragt: %1.</numerusform>
            <numerusform>%n Server gefragt: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 in &quot;%2&quot;</source>
        <translation>%1 in „%2“</translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n server is hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Kein Server in dieser Ansicht; %n Server ist ausgeblendet: %1 (und in „%2“).</numerusform>
            <numerusform>Kein Server in dieser Ansicht; %n Server sind ausgeblendet: %1 (und in „%2“).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n servers are hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Kein Server in dieser Ansicht; %n Server ist ausgeblendet: %1 (und in „%2“).</numerusform>
            <numerusform>Kein Server in dieser Ansicht; %n Server sind ausgeblendet: %1 (und in „%2“).</numerusform>
        </translation>
    </message>
    <message>
        <source>The community server list was not asked.</source>
        <translation>Die Serverliste der Community wurde nicht gefragt.</translation>
    </message>
    <message>
        <source>The community server list was asked and could not be read.</source>
        <translation>Die Serverliste der Community wurde gefragt und konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The community server list is asked.</source>
        <translation>Die Serverliste der Community wird gefragt.</translation>
    </message>
    <message>
        <source>Ask the community list</source>
        <translation>Community-Liste fragen</translation>
    </message>
    <message>
        <source>Add a server...</source>
        <translation>Server hinzufügen...</translation>
    </message>
    <message>
        <source>How to allow capture</source>
        <translation>Wie man den Mitschnitt erlaubt</translation>
    </message>
</context>
<context>
    <name>GameFolder</name>
    <message>
        <source>no game folder was given</source>
        <translation>es wurde kein Spielordner angegeben</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no folder on this system</source>
        <translation>„%1“ bezeichnet keinen Ordner auf diesem System</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>„%1“ ist kein Ordner</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read: %2</source>
        <translation>„%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not exist</source>
        <translation>„%1“ existiert nicht</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no %2 (looked for %3, in any letter case)</source>
        <translation>„%1“ enthält kein %2 (gesucht wurde %3, in jeder Groß- und Kleinschreibung)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has %2 but no %3 (looked for %4, in any letter case)</source>
        <translation>„%1“ enthält %2, aber kein %3 (gesucht wurde %4, in jeder Groß- und Kleinschreibung)</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Right-click games to join or watch them.</source>
        <translation>Rechtsklick auf ein Spiel, um ihm beizutreten oder es zu beobachten.</translation>
    </message>
    <message>
        <source>A joinable Giants server</source>
        <translation>Ein Giants-Server, dem du beitreten kannst</translation>
    </message>
    <message>
        <source>A server you can&apos;t join (reason is shown)</source>
        <translation>Ein Server, dem du nicht beitreten kannst (mit Grund)</translation>
    </message>
    <message>
        <source>A joinable Giants server playing a GMM map
(if you&apos;ve got GMM installed - if not that server is shown under not joinable)</source>
        <translation>Ein Giants-Server mit einer GMM-Karte, dem du beitreten kannst
(wenn GMM installiert ist - sonst steht der Server bei den nicht beitretbaren)</translation>
    </message>
    <message>
        <source>An outdated server - most likely it&apos;s dead and not joinable any more</source>
        <translation>Ein veralteter Server - wohl nicht mehr da und nicht mehr beitretbar</translation>
    </message>
    <message>
        <source>Each face stands for a team of that race</source>
        <translation>Jedes Gesicht steht für ein Team dieser Rasse</translation>
    </message>
    <message>
        <source>Big blue text stands for original PMS maps (here: Lost World)</source>
        <translation>Große blaue Schrift steht für die Original-Karten von PMS (hier: Vergessene Welt)</translation>
    </message>
    <message>
        <source>Capture the Smartie</source>
        <translation>Capture the Smartie</translation>
    </message>
    <message>
        <source>Base build</source>
        <translation>Basisbau</translation>
    </message>
    <message>
        <source>Full base</source>
        <translation>Volle Basis</translation>
    </message>
    <message>
        <source>Party house only (opposite of Full Base)</source>
        <translation>Nur Partyhaus (Gegenteil von Volle Basis)</translation>
    </message>
    <message>
        <source>Defend the base</source>
        <translation>Verteidige die Basis</translation>
    </message>
    <message>
        <source>Unknown game type</source>
        <translation>Unbekannter Spieltyp</translation>
    </message>
    <message>
        <source>The following add-ons are known to this tool:</source>
        <translation>Diese Addons kennt das Programm:</translation>
    </message>
    <message>
        <source>GMM (Giants Mod Manager): required for usermade maps but not for those in the following 2 map packs</source>
        <translation>GMM (Giants Mod Manager): nötig für selbst gebaute Karten, nicht aber für die der beiden Kartenpakete unten</translation>
    </message>
    <message>
        <source>PMS map pack 1: contains the &quot;Mecc vs. Mecc VI&quot; map by the authors of Giants</source>
        <translation>PMS-Kartenpaket 1: enthält die Karte „Mecc/Mecc VI“ von den Machern von Giants</translation>
    </message>
    <message>
        <source>Unofficial map pack 1: contains 24 maps made by various authors</source>
        <translation>Inoffizielles Kartenpaket 1: enthält 24 Karten verschiedener Autoren</translation>
    </message>
    <message>
        <source>(3/1) before a player&apos;s name: frags/deaths; Options can add the slot and the ping</source>
        <translation>(3/1) vor dem Namen eines Spielers: Frags/Tode; in den Optionen kommen Platz und Ping dazu</translation>
    </message>
</context>
<context>
    <name>HistoryPlot</name>
    <message>
        <source>No replies kept yet</source>
        <translation>Noch keine Antworten aufbewahrt</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Verlauf von %1</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Als CSV speichern...</translation>
    </message>
    <message>
        <source>Save as JSON...</source>
        <translation>Als JSON speichern...</translation>
    </message>
    <message>
        <source>Save as JSON</source>
        <translation>Als JSON speichern</translation>
    </message>
    <message>
        <source>Save as CSV</source>
        <translation>Als CSV speichern</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message numerus="yes">
        <source>%n replies kept</source>
        <translation>
            <numerusform>%n Antwort aufbewahrt</numerusform>
            <numerusform>%n Antworten aufbewahrt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n older replies were dropped, the last of them from %1, to keep the history within its share of memory</source>
        <translation>
            <numerusform>; %n ältere Antwort wurde verworfen, von %1, damit der Verlauf in seinem Anteil am Speicher bleibt</numerusform>
            <numerusform>; %n ältere Antworten wurden verworfen, die letzte von %1, damit der Verlauf in seinem Anteil am Speicher bleibt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Join</name>
    <message>
        <source>This game is full.
</source>
        <translation>Dieses Spiel ist voll.
</translation>
    </message>
    <message>
        <source>This server is using an outdated Giants version.
</source>
        <translation>Dieser Server läuft mit einer veralteten Giants-Version.
</translation>
    </message>
    <message>
        <source>This server is using a newer Giants version than yours. Update your game to join it.
</source>
        <translation>Dieser Server läuft mit einer neueren Giants-Version als deiner. Bring dein Spiel auf den neuesten Stand, um beizutreten.
</translation>
    </message>
    <message>
        <source>This server does not allow new players.
</source>
        <translation>Dieser Server lässt keine neuen Spieler zu.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the PMS map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Dir fehlt das PMS-Kartenpaket 1, das der Server benutzt. Klick auf „Addons“ und lade es zuerst herunter.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the unofficial map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Dir fehlt das inoffizielle Kartenpaket 1, das der Server benutzt. Klick auf „Addons“ und lade es zuerst herunter.
</translation>
    </message>
    <message>
        <source>This is a GMM game but you don&apos;t have GMM installed. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Das ist ein GMM-Spiel, aber GMM ist nicht installiert. Klick auf „Addons“ und lade es zuerst herunter.
</translation>
    </message>
    <message>
        <source>This server does not seem to be existing any more.
</source>
        <translation>Diesen Server scheint es nicht mehr zu geben.
</translation>
    </message>
    <message>
        <source>
Do you really want to join that server?</source>
        <translation>
Willst du diesem Server wirklich beitreten?</translation>
    </message>
    <message>
        <source>The game could not be started.
</source>
        <translation>Das Spiel konnte nicht gestartet werden.
</translation>
    </message>
</context>
<context>
    <name>ListAccessible</name>
    <message>
        <source>no team</source>
        <translation>kein Team</translation>
    </message>
    <message>
        <source>team %1</source>
        <translation>Team %1</translation>
    </message>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 von %2 Spielern</translation>
    </message>
    <message>
        <source>Server list</source>
        <translation>Serverliste</translation>
    </message>
    <message>
        <source>%1, did not answer, last asked at %2</source>
        <translation>%1, hat nicht geantwortet, zuletzt gefragt um %2</translation>
    </message>
</context>
<context>
    <name>ListDrawing</name>
    <message>
        <source>Did not answer; last asked at %1.</source>
        <translation>Keine Antwort; zuletzt gefragt um %1.</translation>
    </message>
</context>
<context>
    <name>ListFilterBar</name>
    <message>
        <source>Search servers, maps, players (Ctrl+F)</source>
        <translation>Server, Karten, Spieler suchen (Strg+F)</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>First heard</source>
        <translation>Zuerst gehört</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation>Antwortzeit</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Not full</source>
        <translation>Nicht voll</translation>
    </message>
    <message>
        <source>Not empty</source>
        <translation>Nicht leer</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Geschlossen</translation>
    </message>
    <message>
        <source>Outdated</source>
        <translation>Veraltet</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source> - replay finished</source>
        <translation> - Wiedergabe beendet</translation>
    </message>
    <message>
        <source> - replay stopped</source>
        <translation> - Wiedergabe abgebrochen</translation>
    </message>
    <message>
        <source>The capture file &quot;%1&quot; could not be read to its end:
%2</source>
        <translation>Die Mitschnittdatei „%1“ konnte nicht bis zum Ende gelesen werden:
%2</translation>
    </message>
    <message>
        <source> - only asking the servers, not listening</source>
        <translation> - fragt nur die Server, hört nicht mit</translation>
    </message>
    <message>
        <source>Capture is not allowed: %1; only asking the servers.</source>
        <translation>Mitschnitt nicht erlaubt: %1; es werden nur die Server gefragt.</translation>
    </message>
    <message>
        <source>Capture failed: %1; only asking the servers.</source>
        <translation>Mitschnitt fehlgeschlagen: %1; es werden nur die Server gefragt.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Addons</source>
        <translation>Addons</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Search servers, maps and players (Ctrl+F)</source>
        <translation>Server, Karten und Spieler suchen (Strg+F)</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Über Adresse beitreten...</translation>
    </message>
    <message>
        <source>Join a server by its address (Ctrl+J)</source>
        <translation>Einem Server über seine Adresse beitreten (Strg+J)</translation>
    </message>
</context>
<context>
    <name>MissingGame</name>
    <message>
        <source>The game folder %1.</source>
        <translation>Der Spielordner: %1.</translation>
    </message>
    <message>
        <source>Giants was not found. The list works without it; to join a game, choose its folder in &quot;Addons&quot;.</source>
        <translation>Giants wurde nicht gefunden. Die Liste geht auch ohne; um einem Spiel beizutreten, wähle seinen Ordner unter „Addons“.</translation>
    </message>
    <message>
        <source>Giants was not found on this machine, so this game cannot be joined yet.
</source>
        <translation>Giants wurde auf diesem Rechner nicht gefunden, darum kannst du diesem Spiel noch nicht beitreten.
</translation>
    </message>
    <message>
        <source>
Do you want to choose the folder Giants is installed in (the one that holds Giants.exe)?</source>
        <translation>
Willst du den Ordner wählen, in dem Giants installiert ist (den mit Giants.exe)?</translation>
    </message>
    <message>
        <source>That folder does not hold the game: %1.

Do you want to choose another?</source>
        <translation>In diesem Ordner ist das Spiel nicht: %1.

Willst du einen anderen wählen?</translation>
    </message>
    <message>
        <source>Choose the Giants folder</source>
        <translation>Giants-Ordner wählen</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Hide host on dedicated servers</source>
        <translation>Host auf dedizierten Servern ausblenden</translation>
    </message>
    <message>
        <source>Show player frags</source>
        <translation>Frags zeigen</translation>
    </message>
    <message>
        <source>Show player deaths</source>
        <translation>Tode zeigen</translation>
    </message>
    <message>
        <source>Show player ping</source>
        <translation>Ping zeigen</translation>
    </message>
    <message>
        <source>Show player index</source>
        <translation>Platznummer zeigen</translation>
    </message>
    <message>
        <source>Desktop alerts: a free slot, a server back, a friend</source>
        <translation>Meldungen: freier Platz, Server zurück, ein Freund</translation>
    </message>
    <message>
        <source>Friends, one name a line:</source>
        <translation>Freunde, ein Name pro Zeile:</translation>
    </message>
    <message>
        <source>Ask the community server list</source>
        <translation>Serverliste der Community fragen</translation>
    </message>
    <message>
        <source>Giants to join with:</source>
        <translation>Giants zum Beitreten:</translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <translation>Ordner wählen...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No Giants was found. Choose the folder that holds Giants.exe.</source>
        <translation>Kein Giants gefunden. Wähle den Ordner mit Giants.exe.</translation>
    </message>
    <message>
        <source>%1
Started by %2</source>
        <translation>%1
Gestartet mit %2</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
</context>
<context>
    <name>ServerActions</name>
    <message>
        <source>Join address...</source>
        <translation>Über Adresse beitreten...</translation>
    </message>
    <message>
        <source>Join address</source>
        <translation>Über Adresse beitreten</translation>
    </message>
    <message>
        <source>Server address (address or address:port):</source>
        <translation>Serveradresse (Adresse oder Adresse:Port):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server address.
Type it as 1.2.3.4 or 1.2.3.4:8911.</source>
        <translation>„%1“ ist keine Serveradresse.
Gib sie als 1.2.3.4 oder 1.2.3.4:8911 ein.</translation>
    </message>
    <message>
        <source>%1 has not answered, so it cannot be checked and joined.</source>
        <translation>%1 hat nicht geantwortet und kann darum weder geprüft noch betreten werden.</translation>
    </message>
    <message>
        <source>%1 did not answer, so it cannot be joined.</source>
        <translation>%1 hat nicht geantwortet, darum kannst du nicht beitreten.</translation>
    </message>
</context>
<context>
    <name>ServerListDialog</name>
    <message>
        <source>Servers to ask</source>
        <translation>Zu fragende Server</translation>
    </message>
    <message>
        <source>Vantorel asks these servers. Address or name, :port if not 8911:</source>
        <translation>Vantorel fragt diese Server. Adresse oder Name, :Port wenn nicht 8911:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>already in the list</source>
        <translation>schon in der Liste</translation>
    </message>
</context>
<context>
    <name>ServerListView</name>
    <message>
        <source>Join this game</source>
        <translation>Diesem Spiel beitreten</translation>
    </message>
    <message>
        <source>Watch this game</source>
        <translation>Dieses Spiel beobachten</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Verlauf...</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Adresse kopieren</translation>
    </message>
    <message>
        <source>Refresh this server</source>
        <translation>Diesen Server neu fragen</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Über Adresse beitreten...</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>version 1.0</source>
        <translation>Version 1.0</translation>
    </message>
    <message>
        <source>Servers show as they answer; tick the community list in Options</source>
        <translation>Server erscheinen, sobald sie antworten; die Community-Liste lässt sich in den Optionen ankreuzen</translation>
    </message>
</context>
<context>
    <name>WatchBar</name>
    <message>
        <source>History...</source>
        <translation>Verlauf...</translation>
    </message>
</context>
</TS>
