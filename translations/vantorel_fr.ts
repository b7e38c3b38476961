<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AddonsDialog</name>
    <message>
        <source>Giants patch 1.4</source>
        <translation>Patch 1.4 de Giants</translation>
    </message>
    <message>
        <source>: patch 1.4 missing</source>
        <translation>&#xa0;: patch 1.4 absent</translation>
    </message>
    <message>
        <source>Whether or not you&apos;ve got important addons</source>
        <translation>Avez-vous les add-ons importants&#xa0;?</translation>
    </message>
    <message>
        <source>PMS map pack 1 (1 additional map)</source>
        <translation>Pack PMS 1 (1 carte en plus)</translation>
    </message>
    <message>
        <source>Unofficial map pack 1 (24 maps)</source>
        <translation>Pack non officiel 1 (24 cartes)</translation>
    </message>
    <message>
        <source>GMM (for playing usermade maps)</source>
        <translation>GMM (pour les cartes des joueurs)</translation>
    </message>
    <message>
        <source>You can get Giants stuff from these sites:</source>
        <translation>Tout pour Giants se trouve sur ces sites&#xa0;:</translation>
    </message>
    <message>
        <source>Get rid of censorship in US version</source>
        <translation>Supprimer la censure de la version US</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation>Réanalyser</translation>
    </message>
    <message>
        <source>Download -&gt;</source>
        <translation>Obtenir -&gt;</translation>
    </message>
    <message>
        <source>: missing</source>
        <translation>&#xa0;: absent</translation>
    </message>
    <message>
        <source>: present</source>
        <translation>&#xa0;: présent</translation>
    </message>
    <message>
        <source>: missing (required!)</source>
        <translation>&#xa0;: absent (requis&#xa0;!)</translation>
    </message>
    <message>
        <source>Giants: not found</source>
        <translation>Giants&#xa0;: introuvable</translation>
    </message>
    <message>
        <source>Choose its folder...</source>
        <translation>Choisir son dossier...</translation>
    </message>
    <message>
        <source>: not known</source>
        <translation>&#xa0;: inconnu</translation>
    </message>
    <message>
        <source>You&apos;ve got a censored Giants version with Delphi wearing a top?

Help is just a click away!

So do you really want me to remove the censoring?

(note that the international Giants version is not censored;
they censored the US version to get a lower ESRB rating)</source>
        <translation>Vous avez une version censurée de Giants où Delphi porte un haut&#xa0;?

La solution est à un clic&#xa0;!

Voulez-vous vraiment que je supprime la censure&#xa0;?

(la version internationale de Giants n&apos;est pas censurée&#xa0;;
la version US l&apos;a été pour obtenir une classification ESRB plus basse)</translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 joueurs sur %2</translation>
    </message>
    <message>
        <source>A slot is free on %1</source>
        <translation>Une place libre sur %1</translation>
    </message>
    <message>
        <source>%1 answers again</source>
        <translation>%1 répond de nouveau</translation>
    </message>
    <message>
        <source>%1 plays on %2</source>
        <translation>%1 joue sur %2</translation>
    </message>
    <message>
        <source>Map: %1</source>
        <translation>Carte&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 (and %2 more)</source>
        <translation>%1 (et %2 autres)</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>et %1 autres</translation>
    </message>
</context>
<context>
    <name>BandTexts</name>
    <message>
        <source>%1 / ? players</source>
        <translation>%1 / ? joueurs</translation>
    </message>
    <message>
        <source>%1 / %2 players</source>
        <translation>%1 / %2 joueurs</translation>
    </message>
    <message>
        <source>slot</source>
        <translation>place</translation>
    </message>
    <message>
        <source>slot %1</source>
        <translation>place %1</translation>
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
        <translation>morts</translation>
    </message>
    <message numerus="yes">
        <source>%n death</source>
        <translation>
            <numerusform>%n mort</numerusform>
            <numerusform>%n morts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n deaths</source>
        <translation>
            <numerusform>%n mort</numerusform>
            <numerusform>%n morts</numerusform>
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
            <numerusform>%n trame capturée</numerusform>
            <numerusform>%n trames capturées</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frames captured</source>
        <translation>
            <numerusform>%n trame capturée</numerusform>
            <numerusform>%n trames capturées</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n dropped by the kernel</source>
        <translation>
            <numerusform>, %n perdue par le noyau</numerusform>
            <numerusform>, %n perdues par le noyau</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP reply from port 8911</source>
        <translation>
            <numerusform>, %n réponse UDP du port 8911</numerusform>
            <numerusform>, %n réponses UDP du port 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP replies from port 8911</source>
        <translation>
            <numerusform>, %n réponse UDP du port 8911</numerusform>
            <numerusform>, %n réponses UDP du port 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants reply</source>
        <translation>
            <numerusform>, %n réponse Giants</numerusform>
            <numerusform>, %n réponses Giants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants replies</source>
        <translation>
            <numerusform>, %n réponse Giants</numerusform>
            <numerusform>, %n réponses Giants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n server</source>
        <translation>
            <numerusform>, %n serveur</numerusform>
            <numerusform>, %n serveurs</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n servers</source>
        <translation>
            <numerusform>, %n serveur</numerusform>
            <numerusform>, %n serveurs</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing seen yet: %1.</source>
        <translation>Rien reçu pour l&apos;instant&#xa0;: %1.</translation>
    </message>
    <message>
        <source>
No reply of a Giants server in the capture file so far.</source>
        <translation>
Aucune réponse d&apos;un serveur Giants dans le fichier de capture pour l&apos;instant.</translation>
    </message>
    <message>
        <source>
Check the adapter: -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Vérifiez l&apos;interface réseau&#xa0;: -D les liste, -i NOM en choisit une autre&#xa0;; le droit de capture&#xa0;: setcap cap_net_raw=eip sur vantorel-capture&#xa0;; et si quelque chose ici interroge les serveurs, comme le fait l&apos;écran multijoueur du jeu.</translation>
    </message>
    <message>
        <source>
Check the adapter (&quot;%1&quot; now): -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Vérifiez l&apos;interface réseau («&#xa0;%1&#xa0;» pour l&apos;instant)&#xa0;: -D les liste, -i NOM en choisit une autre&#xa0;; le droit de capture&#xa0;: setcap cap_net_raw=eip sur vantorel-capture&#xa0;; et si quelque chose ici interroge les serveurs, comme le fait l&apos;écran multijoueur du jeu.</translation>
    </message>
    <message>
        <source>
Frames come, but no Giants server&apos;s reply among them: is anything here querying the Giants servers?</source>
        <translation>
Des trames arrivent, mais aucune réponse d&apos;un serveur Giants parmi elles&#xa0;: quelque chose ici interroge-t-il les serveurs Giants&#xa0;?</translation>
    </message>
    <message>
        <source>
Query mode is on; no server has answered yet: check the names asked and that UDP to port 8911 gets out.</source>
        <translation>
Le mode requête est actif&#xa0;; aucun serveur n&apos;a encore répondu&#xa0;: vérifiez les noms interrogés et que l&apos;UDP vers le port 8911 sort bien.</translation>
    </message>
    <message>
        <source>
Query mode asks the servers itself: the Servers button, --query HOST, --servers FILE, --lan, or today&apos;s servers from the community&apos;s list: --master, or &quot;Ask the community server list&quot; in Options.</source>
        <translation>
Le mode requête interroge lui-même les serveurs&#xa0;: le bouton Serveurs, --query HÔTE, --servers FICHIER, --lan, ou les serveurs du jour de la liste de la communauté&#xa0;: --master, ou «&#xa0;Consulter la liste de la communauté&#xa0;» dans Options.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Join</source>
        <translation>Rejoindre</translation>
    </message>
</context>
<context>
    <name>EmptyState</name>
    <message>
        <source>Tried: reading the capture file.</source>
        <translation>Tenté&#xa0;: lire le fichier de capture.</translation>
    </message>
    <message>
        <source>Tried: no capture, there is no adapter to capture on.</source>
        <translation>Tenté&#xa0;: aucune capture, il n&apos;y a pas d&apos;interface réseau où capturer.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, running.</source>
        <translation>Tenté&#xa0;: capture sur «&#xa0;%1&#xa0;», en cours.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which did not start.</source>
        <translation>Tenté&#xa0;: capture sur «&#xa0;%1&#xa0;», qui n&apos;a pas démarré.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, not allowed: %2</source>
        <translation>Tenté&#xa0;: capture sur «&#xa0;%1&#xa0;», non autorisée&#xa0;: %2</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which failed: %2</source>
        <translation>Tenté&#xa0;: capture sur «&#xa0;%1&#xa0;», qui a échoué&#xa0;: %2</translation>
    </message>
    <message>
        <source>No server was asked: the list of servers to ask is empty.</source>
        <translation>Aucun serveur interrogé&#xa0;: la liste des serveurs à interroger est vide.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 et %2 autres</translation>
    </message>
    <message numerus="yes">
        <source>Asked %n server: %1.</source>
        <translation>
            <numerusform>%n serveur interrogé&#xa0;: %1.</numerusform>
            <numerusform>%n serveurs interrogés&#xa0;: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Asked %n servers: %1.</source>
        <translation>
            <numerusform>%n serveur interrogé&#xa0;: %1.</numerusform>
            <numerusform>%n serveurs interrogés&#xa0;: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 in &quot;%2&quot;</source>
        <translation>%1 dans «&#xa0;%2&#xa0;»</translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n server is hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Aucun serveur dans cette vue&#xa0;; %n serveur est masqué&#xa0;: %1 (et dans «&#xa0;%2&#xa0;»).</numerusform>
            <numerusform>Aucun serveur dans cette vue&#xa0;; %n serveurs sont masqués&#xa0;: %1 (et dans «&#xa0;%2&#xa0;»).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n servers are hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Aucun serveur dans cette vue&#xa0;; %n serveur est masqué&#xa0;: %1 (et dans «&#xa0;%2&#xa0;»).</numerusform>
            <numerusform>Aucun serveur dans cette vue&#xa0;; %n serveurs sont masqués&#xa0;: %1 (et dans «&#xa0;%2&#xa0;»).</numerusform>
        </translation>
    </message>
    <message>
        <source>The community server list was not asked.</source>
        <translation>La liste des serveurs de la communauté n&apos;a pas été consultée.</translation>
    </message>
    <message>
        <source>The community server list was asked and could not be read.</source>
        <translation>La liste des serveurs de la communauté a été consultée mais n&apos;a pas pu être lue.</translation>
    </message>
    <message>
        <source>The community server list is asked.</source>
        <translation>La liste des serveurs de la communauté est consultée.</translation>
    </message>
    <message>
        <source>Ask the community list</source>
        <translation>Consulter la liste de la communauté</translation>
    </message>
    <message>
        <source>Add a server...</source>
        <translation>Ajouter un serveur...</translation>
    </message>
    <message>
        <source>How to allow capture</source>
        <translation>Comment autoriser la capture</translation>
    </message>
</context>
<context>
    <name>GameFolder</name>
    <message>
        <source>no game folder was given</source>
        <translation>aucun dossier du jeu n&apos;a été indiqué</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no folder on this system</source>
        <translation>«&#xa0;%1&#xa0;» ne désigne aucun dossier sur ce système</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un dossier</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read: %2</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être lu&#xa0;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not exist</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;existe pas</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no %2 (looked for %3, in any letter case)</source>
        <translation>«&#xa0;%1&#xa0;» ne contient pas %2 (cherché&#xa0;: %3, majuscules et minuscules confondues)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has %2 but no %3 (looked for %4, in any letter case)</source>
        <translation>«&#xa0;%1&#xa0;» contient %2 mais pas %3 (cherché&#xa0;: %4, majuscules et minuscules confondues)</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Right-click games to join or watch them.</source>
        <translation>Clic droit sur une partie pour la rejoindre ou la suivre.</translation>
    </message>
    <message>
        <source>A joinable Giants server</source>
        <translation>Un serveur Giants que vous pouvez rejoindre</translation>
    </message>
    <message>
        <source>A server you can&apos;t join (reason is shown)</source>
        <translation>Un serveur que vous ne pouvez pas rejoindre (la raison est indiquée)</translation>
    </message>
    <message>
        <source>A joinable Giants server playing a GMM map
(if you&apos;ve got GMM installed - if not that server is shown under not joinable)</source>
        <translation>Un serveur Giants que vous pouvez rejoindre, sur une carte GMM
(si vous avez installé GMM - sinon ce serveur figure parmi ceux que vous ne pouvez pas rejoindre)</translation>
    </message>
    <message>
        <source>An outdated server - most likely it&apos;s dead and not joinable any more</source>
        <translation>Un serveur périmé - sans doute éteint, on ne peut plus le rejoindre</translation>
    </message>
    <message>
        <source>Each face stands for a team of that race</source>
        <translation>Chaque visage représente une équipe de cette race</translation>
    </message>
    <message>
        <source>Big blue text stands for original PMS maps (here: Lost World)</source>
        <translation>Le grand texte bleu indique les cartes PMS d&apos;origine (ici&#xa0;: L&apos;île perdue)</translation>
    </message>
    <message>
        <source>Capture the Smartie</source>
        <translation>Capturer Smartie</translation>
    </message>
    <message>
        <source>Base build</source>
        <translation>Construire base</translation>
    </message>
    <message>
        <source>Full base</source>
        <translation>Base complète</translation>
    </message>
    <message>
        <source>Party house only (opposite of Full Base)</source>
        <translation>Party House seule (le contraire de Base complète)</translation>
    </message>
    <message>
        <source>Defend the base</source>
        <translation>Défendre la base</translation>
    </message>
    <message>
        <source>Unknown game type</source>
        <translation>Type de partie inconnu</translation>
    </message>
    <message>
        <source>The following add-ons are known to this tool:</source>
        <translation>Ce programme connaît les add-ons suivants&#xa0;:</translation>
    </message>
    <message>
        <source>GMM (Giants Mod Manager): required for usermade maps but not for those in the following 2 map packs</source>
        <translation>GMM (Giants Mod Manager)&#xa0;: requis pour les cartes des joueurs, sauf celles des 2 packs suivants</translation>
    </message>
    <message>
        <source>PMS map pack 1: contains the &quot;Mecc vs. Mecc VI&quot; map by the authors of Giants</source>
        <translation>Pack de cartes PMS 1&#xa0;: contient la carte «&#xa0;Mecc vs. Mecc VI&#xa0;» des auteurs de Giants</translation>
    </message>
    <message>
        <source>Unofficial map pack 1: contains 24 maps made by various authors</source>
        <translation>Pack de cartes non officiel 1&#xa0;: contient 24 cartes de divers auteurs</translation>
    </message>
    <message>
        <source>(3/1) before a player&apos;s name: frags/deaths; Options can add the slot and the ping</source>
        <translation>(3/1) devant le nom d&apos;un joueur&#xa0;: frags/morts&#xa0;; dans Options, ajoutez la place et le ping</translation>
    </message>
</context>
<context>
    <name>HistoryPlot</name>
    <message>
        <source>No replies kept yet</source>
        <translation>Aucune réponse conservée pour l&apos;instant</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Impossible d&apos;écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Historique de %1</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Enregistrer en CSV...</translation>
    </message>
    <message>
        <source>Save as JSON...</source>
        <translation>Enregistrer en JSON...</translation>
    </message>
    <message>
        <source>Save as JSON</source>
        <translation>Enregistrer en JSON</translation>
    </message>
    <message>
        <source>Save as CSV</source>
        <translation>Enregistrer en CSV</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>Fichiers JSON (*.json)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message numerus="yes">
        <source>%n replies kept</source>
        <translation>
            <numerusform>%n réponse conservée</numerusform>
            <numerusform>%n réponses conservées</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n older replies were dropped, the last of them from %1, to keep the history within its share of memory</source>
        <translation>
            <numerusform>&#xa0;; %n réponse plus ancienne a été retirée, datant de %1, pour garder l&apos;historique dans sa part de mémoire</numerusform>
            <numerusform>&#xa0;; %n réponses plus anciennes ont été retirées, la dernière datant de %1, pour garder l&apos;historique dans sa part de mémoire</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Join</name>
    <message>
        <source>This game is full.
</source>
        <translation>Cette partie est complète.
</translation>
    </message>
    <message>
        <source>This server is using an outdated Giants version.
</source>
        <translation>Ce serveur utilise une ancienne version de Giants.
</translation>
    </message>
    <message>
        <source>This server is using a newer Giants version than yours. Update your game to join it.
</source>
        <translation>Ce serveur utilise une version de Giants plus récente que la vôtre. Mettez votre jeu à jour pour le rejoindre.
</translation>
    </message>
    <message>
        <source>This server does not allow new players.
</source>
        <translation>Ce serveur n&apos;accepte pas de nouveaux joueurs.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the PMS map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Vous n&apos;avez pas le pack de cartes PMS 1, que ce serveur utilise. Cliquez sur «&#xa0;Add-ons&#xa0;» et téléchargez-le d&apos;abord.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the unofficial map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Vous n&apos;avez pas le pack de cartes non officiel 1, que ce serveur utilise. Cliquez sur «&#xa0;Add-ons&#xa0;» et téléchargez-le d&apos;abord.
</translation>
    </message>
    <message>
        <source>This is a GMM game but you don&apos;t have GMM installed. Click &quot;Addons&quot; and download it first.
</source>
        <translation>C&apos;est une partie GMM, mais GMM n&apos;est pas installé. Cliquez sur «&#xa0;Add-ons&#xa0;» et téléchargez-le d&apos;abord.
</translation>
    </message>
    <message>
        <source>This server does not seem to be existing any more.
</source>
        <translation>Ce serveur ne semble plus exister.
</translation>
    </message>
    <message>
        <source>
Do you really want to join that server?</source>
        <translation>
Voulez-vous vraiment rejoindre ce serveur&#xa0;?</translation>
    </message>
    <message>
        <source>The game could not be started.
</source>
        <translation>Le jeu n&apos;a pas pu être lancé.
</translation>
    </message>
</context>
<context>
    <name>ListAccessible</name>
    <message>
        <source>no team</source>
        <translation>sans équipe</translation>
    </message>
    <message>
        <source>team %1</source>
        <translation>équipe %1</translation>
    </message>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 joueurs sur %2</translation>
    </message>
    <message>
        <source>Server list</source>
        <translation>Liste des serveurs</translation>
    </message>
    <message>
        <source>%1, did not answer, last asked at %2</source>
        <translation>%1, n&apos;a pas répondu, dernière interrogation à %2</translation>
    </message>
</context>
<context>
    <name>ListDrawing</name>
    <message>
        <source>Did not answer; last asked at %1.</source>
        <translation>N&apos;a pas répondu&#xa0;; dernière interrogation à %1.</translation>
    </message>
</context>
<context>
    <name>ListFilterBar</name>
    <message>
        <source>Search servers, maps, players (Ctrl+F)</source>
        <translation>Rechercher serveurs, cartes, joueurs (Ctrl+F)</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Trier par</translation>
    </message>
    <message>
        <source>First heard</source>
        <translation>Arrivée</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Joueurs</translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation>Latence</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Carte</translation>
    </message>
    <message>
        <source>Not full</source>
        <translation>Non complet</translation>
    </message>
    <message>
        <source>Not empty</source>
        <translation>Non vide</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open</source>
        <translation>Ouverts</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Fermés</translation>
    </message>
    <message>
        <source>Outdated</source>
        <translation>Périmés</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source> - replay finished</source>
        <translation> - relecture terminée</translation>
    </message>
    <message>
        <source> - replay stopped</source>
        <translation> - relecture interrompue</translation>
    </message>
    <message>
        <source>The capture file &quot;%1&quot; could not be read to its end:
%2</source>
        <translation>Le fichier de capture «&#xa0;%1&#xa0;» n&apos;a pas pu être lu jusqu&apos;au bout&#xa0;:
%2</translation>
    </message>
    <message>
        <source> - only asking the servers, not listening</source>
        <translation> - interrogation des serveurs seule, sans écoute</translation>
    </message>
    <message>
        <source>Capture is not allowed: %1; only asking the servers.</source>
        <translation>La capture n&apos;est pas autorisée&#xa0;: %1&#xa0;; les serveurs sont seulement interrogés.</translation>
    </message>
    <message>
        <source>Capture failed: %1; only asking the servers.</source>
        <translation>La capture a échoué&#xa0;: %1&#xa0;; les serveurs sont seulement interrogés.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Addons</source>
        <translation>Add-ons</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Serveurs</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Rechercher...</translation>
    </message>
    <message>
        <source>Search servers, maps and players (Ctrl+F)</source>
        <translation>Rechercher des serveurs, cartes et joueurs (Ctrl+F)</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Rejoindre une adresse...</translation>
    </message>
    <message>
        <source>Join a server by its address (Ctrl+J)</source>
        <translation>Rejoindre un serveur par son adresse (Ctrl+J)</translation>
    </message>
</context>
<context>
    <name>MissingGame</name>
    <message>
        <source>The game folder %1.</source>
        <translation>Le dossier du jeu %1.</translation>
    </message>
    <message>
        <source>Giants was not found. The list works without it; to join a game, choose its folder in &quot;Addons&quot;.</source>
        <translation>Giants est introuvable. La liste fonctionne sans lui&#xa0;; pour rejoindre une partie, choisissez son dossier dans «&#xa0;Add-ons&#xa0;».</translation>
    </message>
    <message>
        <source>Giants was not found on this machine, so this game cannot be joined yet.
</source>
        <translation>Giants est introuvable sur cette machine&#xa0;; vous ne pouvez pas encore rejoindre cette partie.
</translation>
    </message>
    <message>
        <source>
Do you want to choose the folder Giants is installed in (the one that holds Giants.exe)?</source>
        <translation>
Voulez-vous choisir le dossier où Giants est installé (celui qui contient Giants.exe)&#xa0;?</translation>
    </message>
    <message>
        <source>That folder does not hold the game: %1.

Do you want to choose another?</source>
        <translation>Ce dossier ne contient pas le jeu&#xa0;: %1.

Voulez-vous en choisir un autre&#xa0;?</translation>
    </message>
    <message>
        <source>Choose the Giants folder</source>
        <translation>Choisir le dossier de Giants</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Hide host on dedicated servers</source>
        <translation>Masquer l&apos;hôte si serveur dédié</translation>
    </message>
    <message>
        <source>Show player frags</source>
        <translation>Afficher les frags</translation>
    </message>
    <message>
        <source>Show player deaths</source>
        <translation>Afficher les morts</translation>
    </message>
    <message>
        <source>Show player ping</source>
        <translation>Afficher le ping</translation>
    </message>
    <message>
        <source>Show player index</source>
        <translation>Afficher la place</translation>
    </message>
    <message>
        <source>Desktop alerts: a free slot, a server back, a friend</source>
        <translation>Alertes&#xa0;: une place libre, un serveur de retour, un ami</translation>
    </message>
    <message>
        <source>Friends, one name a line:</source>
        <translation>Amis, un nom par ligne&#xa0;:</translation>
    </message>
    <message>
        <source>Ask the community server list</source>
        <translation>Consulter la liste de la communauté</translation>
    </message>
    <message>
        <source>Giants to join with:</source>
        <translation>Giants pour rejoindre&#xa0;:</translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>No Giants was found. Choose the folder that holds Giants.exe.</source>
        <translation>Aucun Giants trouvé. Choisissez le dossier qui contient Giants.exe.</translation>
    </message>
    <message>
        <source>%1
Started by %2</source>
        <translation>%1
Lancé par %2</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Langue&#xa0;:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
</context>
<context>
    <name>ServerActions</name>
    <message>
        <source>Join address...</source>
        <translation>Rejoindre une adresse...</translation>
    </message>
    <message>
        <source>Join address</source>
        <translation>Rejoindre une adresse</translation>
    </message>
    <message>
        <source>Server address (address or address:port):</source>
        <translation>Adresse du serveur (adresse ou adresse:port)&#xa0;:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server address.
Type it as 1.2.3.4 or 1.2.3.4:8911.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas une adresse de serveur.
Saisissez-la sous la forme 1.2.3.4 ou 1.2.3.4:8911.</translation>
    </message>
    <message>
        <source>%1 has not answered, so it cannot be checked and joined.</source>
        <translation>%1 n&apos;a pas répondu&#xa0;; impossible de le vérifier et de le rejoindre.</translation>
    </message>
    <message>
        <source>%1 did not answer, so it cannot be joined.</source>
        <translation>%1 n&apos;a pas répondu&#xa0;; impossible de le rejoindre.</translation>
    </message>
</context>
<context>
    <name>ServerListDialog</name>
    <message>
        <source>Servers to ask</source>
        <translation>Serveurs à interroger</translation>
    </message>
    <message>
        <source>Vantorel asks these servers. Address or name, :port if not 8911:</source>
        <translation>Vantorel interroge ces serveurs. Adresse ou nom, :port si autre que 8911&#xa0;:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>already in the list</source>
        <translation>déjà dans la liste</translation>
    </message>
</context>
<context>
    <name>ServerListView</name>
    <message>
        <source>Join this game</source>
        <translation>Rejoindre cette partie</translation>
    </message>
    <message>
        <source>Watch this game</source>
        <translation>Suivre cette partie</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Historique...</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Copier l&apos;adresse</translation>
    </message>
    <message>
        <source>Refresh this server</source>
        <translation>Actualiser ce serveur</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Rejoindre une adresse...</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>version 1.0</source>
        <translation>version 1.0</translation>
    </message>
    <message>
        <source>Servers show as they answer; tick the community list in Options</source>
        <translation>Serveurs affichés dès leur réponse&#xa0;; liste de la communauté dans Options</translation>
    </message>
</context>
<context>
    <name>WatchBar</name>
    <message>
        <source>History...</source>
        <translation>Historique...</translation>
    </message>
</context>
</TS>
